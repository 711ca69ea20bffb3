// Capacity-program entry geometry (see JTN_CapacityValues.h).
#include "jtn/JTN_CapacityValues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "JTN_CapacityValues";
constexpr double kRadiansToDegreesExact = 57.29577951308232;
constexpr double kUpstreamMicrometres = 100000000.0;     // 100 m
constexpr double kRadiusSpanMicrometres = 25000000.0;    // 25 m
constexpr double kRadiusAfterMicrometres = 10000000.0;   // 10 m
constexpr int32_t kMidCirclePoints = 360;
constexpr int32_t kArmSplitterIslandFlag = 0x4;
constexpr int32_t kWarningLabelCapacity = 100;

// The result is in radians from -pi to pi, and two points with equal x and y give 0 rather than an
// error.
double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

sPoint Towards(const sPoint* from, double length, double angle) {
  return sPoint{from->x + length * std::cos(angle), from->y + length * std::sin(angle), from->z};
}

// Offsets are multiplied by this sign, so one formula serves both sides of the road:
// DrivingConvention 2 mirrors the geometry.
int32_t SideSign(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1 : 1; }

// The list gets its own copy, so the caller still owns the line it passed and must drop it. When
// no record can be allocated the line is simply not shown.
void AddDisplayLine(LinkedList* list, const sPLine* line) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, kFile, __LINE__);
  if (!item) return;
  CopysPline(&item->PLine, line, kFile, __LINE__, false, nullptr, nullptr);
  AddToLList(item, list);
}

double Along(const sPLine* line, const sPoint* point) { return PolylineLengthToPoint(line, point); }

// Along, over a line prepared for more than one question.
double Along(const sPLineNearestIndex& line, const sPoint* point) {
  // A failed search gives 0.0, which a caller cannot tell from a point at the very start of the
  // line.
  double along = 0.0;
  if (MinDistanceTosPLine(line, point, nullptr, nullptr, nullptr, &along, nullptr) != 1) return 0.0;
  return along;
}

// The vertex of the line last reached at or before the distance along it.
const sPLineVertex* VertexAtOrBefore(const sPLine* line, double distance) {
  // Lengths are summed vertex to vertex. With vertices at 0, 10 and 25, a distance of 12 gives the
  // vertex at 10. So does 30, because the last vertex of a line with several is not returned. A
  // negative distance gives the first vertex, an empty line null.
  const sPLineVertex* result = line->FirstVertex;
  double walked = 0.0;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    if (walked > distance) break;
    result = v;
    walked += Distance2D(&v->Point, &v->Next->Point);
  }
  return result;
}

// The entry kerb continued by the next exit arm's exit kerb up to its PointB.
void KerbToNextExit(Junction* junction, JunctionArm* arm, bool curbLines, sPLine* kerb) {
  // The kerb is the caller's to drop. When there is no other arm to go on to, or its exit kerb is
  // empty, it stays the arm's own entry kerb, which callers must be able to work with.
  const sPLine* own = curbLines ? &arm->Entry.CalculatedLines.OuterCurbLine : &arm->Entry.CalculatedLines.OuterDefinitionLine;
  CopysPline(kerb, own, kFile, __LINE__, false, nullptr, nullptr);
  JunctionArm* next = GetNextArm(junction, arm, kArmBeingFreed | kArmExcluded | kArmNoEntry);
  if (!next || next == arm) return;
  const sPLine* other = curbLines ? &next->Exit.CalculatedLines.OuterCurbLine : &next->Exit.CalculatedLines.OuterDefinitionLine;
  if (!other->FirstVertex) return;
  AppendPolylinePoints(kerb, other, true);
  CutPolylineAtPoint(kerb, &next->Exit.IntersectPoints.PointB, true, true);
}

// Walks the arm table as a ring from the slot after the given one; with n = 4, slot 3 starts at
// slot 0. An arm is passed over when it has no exit lanes and also carries kArmNoExitPassOver. An
// empty slot ends the walk with null, and so does a flagged arm that still has exit lanes. After n
// - 1 steps the walk is back at the starting arm, which can therefore be the answer. n must be at
// least 1 because of the modulo.
JunctionArm* NextExitArm(Junction* junction, int32_t slot, int32_t n) {
  int32_t k = (slot + 1) % n;
  JunctionArm* reached = junction->ArmTable[k].Arm;
  for (int32_t steps = 0; steps < n - 1 && reached &&
                          JunctionArm::EffectiveTotalExitLanes(reached, junction, false) < 1 &&
                          (reached->Flags & kArmNoExitPassOver);
       ++steps) {
    k = (k + 1) % n;
    reached = junction->ArmTable[k].Arm;
  }
  return reached && !(reached->Flags & kArmNoExitPassOver) ? reached : nullptr;
}

// A flare length already measured for an arm's entry at one width.
struct FlareAsked {
  bool Asked;
  double Width;
  double Length;

  // The same width to the bit: the measurement would repeat itself.
  bool Same(double width) const {
    // Comparing bits instead of using a tolerance means a reused length is exactly what a second
    // measurement at that width would give.
    return Asked && std::bit_cast<uint64_t>(width) == std::bit_cast<uint64_t>(Width);
  }
};

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The mid-circulatory circle each arm's entry angle shows: the same circle
// for every arm of the junction, so it is drawn once (360 sines and cosines)
// and copied for each; another centre or radius draws it anew.
struct MidCircle {
  sPLine Line;
  sPoint Centre{};
  double Radius = 0.0;

  // The circle owns its vertices, so a pointer returned by About must not outlive this object.
  ~MidCircle() { sPLine::Drop(&Line); }
  const sPLine* About(const sPoint* centre, double radius) {
    // The vertex test catches the first call, when the stored centre and radius describe no drawn
    // circle yet.
    if (Line.FirstVertex && SameBits(radius, Radius) && SameBits(centre->x, Centre.x) &&
        SameBits(centre->y, Centre.y) && SameBits(centre->z, Centre.z))
      return &Line;
    // Points are appended, so the old circle has to go first or both would end up in one line.
    sPLine::Drop(&Line);
    Centre = *centre;
    Radius = radius;
    // The loop includes its upper bound: 361 points, the last at a full turn, so that the outline
    // closes on its first point.
    for (int32_t i = 0; i <= kMidCirclePoints; ++i) {
      const sPoint point = Towards(centre, radius, kTwoPi * i / kMidCirclePoints);
      sPLine::Add(&Line, &point);
    }
    return &Line;
  }
};

bool EntryAngle(Junction* junction, JunctionArm* arm, JunctionArm* nextExit, MidCircle* midCircle);

}  // namespace

// Measures the flare between the approach width v and the entry width e. The inner line is offset
// outwards by v and the outer line inwards by x = (e - v) / 2; where they meet, the road is
// halfway widened. With e = 8 and v = 6, x is 1 and the lines meet where the road is 7 wide. The
// length runs along the outer offset from there to the entry line. Both outputs are zeroed first,
// so a false return leaves zeros. True with zeros means there is no flare to measure.
bool CalculateArmFlareGeometry(Junction* junction, JunctionArm* arm, double v, int32_t mode, double* length,
                               double* sharpness) {
  double l = 0.0, s = 0.0;
  if (length) *length = 0.0;
  if (sharpness) *sharpness = 0.0;
  if (!junction || !arm || !JunctionArm::EntryAllowed(arm)) return false;
  const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  const double e = Distance2D(&p.PointA, &p.PointB);
  // An approach at least as wide as the entry has no flare. This returns before the display step,
  // so mode 1 adds no lines here either.
  if (v >= e) return true;
  if (!lines.InnerDefinitionLine.FirstVertex || !lines.OuterDefinitionLine.FirstVertex ||
      !arm->AdjustedAlignment.FirstVertex)
    return false;
  // The two offsets carry opposite signs so that the lines move towards each other; this factor
  // swaps both together for the other driving side.
  const double sgn = SideSign(junction);
  const double x = (e - v) / 2.0;
  sPLine a, b;
  CreateOffsetsPline(&a, &lines.InnerDefinitionLine, v * sgn, true, false, false);
  CreateOffsetsPline(&b, &lines.OuterDefinitionLine, -x * sgn, true, false, false);
  sPoint cross{};
  bool found = false;
  sPoint y{};
  // Without a crossing of the entry line there is nothing to measure the length to, and the result
  // stays zero.
  if (FirstPolylineLineCrossing(&b, &p.PointA, &p.PointB, &cross)) {
    // b is asked up to three nearest points before it is cut.
    const sPLineNearestIndex half(&b);
    if (FindPolylineIntersectionVertex(&a, &b, &y, true, true, nullptr)) {
      found = true;
      // The meeting point counts only when the entry line separates it from the junction centre,
      // that is, when it lies upstream. Otherwise the width is still below halfway at the entry,
      // and the length stays zero.
      if (SideOfLine(&p.PointA, &p.PointB, &y) != SideOfLine(&p.PointA, &p.PointB, &junction->Location)) {
        l = Along(half, &cross) - Along(half, &y);
        // A flare only where the half-width line reaches the approach width
        // before the entry: no length, no sharpness.
        if (l > 0.0)
          s = 1.6 * x / l;
        else
          l = 0.0;
      }
    }
    // The nearest-point index was built on the uncut line, so both distances had to be read before
    // this cut, and the index must not be used after it.
    CutPolylineAtPoint(&b, half, &cross, true, true);
  }
  // Mode 1 also leaves the two construction lines for display. The second pass of
  // CalculateCapacityValues asks with mode 0, so the lines are not added twice.
  if (mode == 1) {
    CutPolylineAtSegmentCrossing(&a, &p.PointA, &p.PointB, true, true);
    if (found && l > 0.0) {
      for (sPLine* line : {&a, &b}) {
        const sPLineNearestIndex cut(line);
        sPoint start{};
        // The shown lines begin one entry width before the meeting point, held at the line's
        // start: with e = 8, a meeting point 12 along starts them at 4, one 5 along at 0.
        const double at = std::max(0.0, Along(cut, &y) - e);
        if (GetPointAlongOnsPLine(line, nullptr, 0.0, 0, 0, at, nullptr, nullptr, &start, nullptr) == 1)
          CutPolylineAtPoint(line, cut, &start, false, true);
      }
    } else {
      // With no flare length to go by, the lines are trimmed at G1-H1 instead, lengthened by e at
      // both ends so that the offset lines can still cross it.
      const sPoint h = Towards(&p.PointH1, e, Direction(&p.PointG1, &p.PointH1));
      const sPoint g = Towards(&p.PointG1, e, Direction(&p.PointH1, &p.PointG1));
      CutPolylineAtSegmentCrossing(&a, &h, &g, false, true);
      CutPolylineAtSegmentCrossing(&b, &h, &g, false, true);
    }
    AddDisplayLine(&junction->VehicleConflictTangentList, &a);
    AddDisplayLine(&junction->VehicleConflictTangentList, &b);
  }
  // The display list holds copies, so both lines are dropped whatever the mode.
  sPLine::Drop(&a);
  sPLine::Drop(&b);
  if (length) *length = l;
  if (sharpness) *sharpness = s;
  return true;
}

// Finds where the entry centre line meets the yield line, and stores that point and the direction
// there. EntryAngle reads both, so this has to run first. On failure the tangent is 0 and the
// earlier crossing point stays.
bool CalculateArmEntryDirection(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  p.CentreLineTangent = 0.0;
  const sPLine* centre = &arm->Entry.CalculatedLines.CentreLine;
  sPoint crossing{};
  sPLineVertex* at = FindPolylineIntersectionVertex(centre, &arm->Entry.CalculatedLines.YieldLine, &crossing, true,
                                                    true, nullptr);
  // The direction is taken from the vertex before, so a hit on the first vertex cannot be used.
  if (!at || at == centre->FirstVertex) return false;
  // The chord runs from the vertex before to the vertex after, which evens out a bend at the
  // crossing; on the last vertex it ends at that vertex itself.
  p.CentreLineTangent = Direction(&at->Previous->Point, at->Next ? &at->Next->Point : &at->Point);
  p.YieldRoadCentreIntersect = crossing;
  return true;
}

// The exit counterpart takes the first centre-line vertex inside the outside radius, not a
// computed crossing, so the point is as exact as the vertices are dense.
bool CalculateArmExitDirection(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  JunctionArmIntersectPoints& p = arm->Exit.IntersectPoints;
  p.CentreLineTangent = 0.0;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  for (const sPLineVertex* v = arm->Exit.CalculatedLines.CentreLine.FirstVertex; v; v = v->Next) {
    if (!(PointInCircle(&junction->Location, outside, &v->Point) < 0.0)) continue;
    p.YieldRoadCentreIntersect = v->Point;
    // A line that already begins inside has no direction into the circle: the point is stored by
    // now, but the tangent stays 0 and the result is false.
    if (!v->Previous) return false;
    p.CentreLineTangent = Direction(&v->Previous->Point, v->Next ? &v->Next->Point : &v->Point);
    return true;
  }
  return false;
}

int32_t CalculateArmEntryRadius(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return 0;
  // Cleared before the search, so the flag tells whether this run found an arc.
  arm->CalculationFlags &= ~kCalcEntryRadiusFound;
  sPLine kerb;
  // The search needs the kerb beyond the entry, since the arc may run on past the yield line
  // towards the next exit.
  KerbToNextExit(junction, arm, false, &kerb);
  int32_t result = 0;
  if (sPLine::IsALine(&kerb)) {
    const double scale = CorvaldCadEntity::LengthScale(junction);
    const double at = Along(&kerb, &arm->Entry.IntersectPoints.YieldOuterETWIntersect);
    // The window runs from 25 m before the yield crossing to 10 m after it, scaled to drawing
    // units. Near the start of the kerb the first distance goes negative, which gives the first
    // vertex.
    const sPLineVertex* start = VertexAtOrBefore(&kerb, at - kRadiusSpanMicrometres * scale);
    const sPLineVertex* end = VertexAtOrBefore(&kerb, at + kRadiusAfterMicrometres * scale);
    // VertexAtOrBefore gives the start of the segment holding the limit; one step on takes in the
    // whole segment. With vertices every 4 m and a limit of 30 m, the end moves from 28 to 32.
    if (end && end->Next) end = end->Next;
    JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
    if (FindTightestArcOnPolyline(&kerb, &p.EntryRadius, &p.EntryRadiusMiddle, &p.EntryRadiusCentre,
                                  kRadiusSpanMicrometres * scale, start, end,
                                  JunctionRoundabout::OutsideETWRadius(junction), &junction->Location) == 1) {
      arm->CalculationFlags |= kCalcEntryRadiusFound;
      result = 1;
    }
  }
  sPLine::Drop(&kerb);
  return result;
}

int32_t CalculateArmEntryRadiusIfRoundabout(Junction* junction, JunctionArm* arm) {
  return AsRoundabout(junction) ? CalculateArmEntryRadius(junction, arm) : 0;
}

// Twice the distance from the junction centre to the nearest point of the kerb, measured on the
// curb lines, where the entry radius uses the definition lines. A nearest point 20 m away gives 40
// m. The result is in drawing units and is also stored on the arm with the point it was measured
// to.
double CalculateArmInscribedDiameter(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return 0.0;
  arm->CalculationFlags &= ~kCalcInscribedDiameterMeasured;
  sPLine kerb;
  KerbToNextExit(junction, arm, true, &kerb);
  sPoint nearest{};
  double x = 0.0;
  if (MinDistanceTosPLine(&kerb, &junction->Location, &nearest, &x, nullptr, nullptr, nullptr) != 1) {
    // When no nearest point is found, the end of the arm's own entry curb stands in. With no curb
    // at all the centre itself is used and the diameter is 0.
    const sPLine* own = &arm->Entry.CalculatedLines.OuterCurbLine;
    nearest = own->LastVertex ? own->LastVertex->Point : junction->Location;
    x = Distance2D(&junction->Location, &nearest);
  }
  sPLine::Drop(&kerb);
  arm->CalculationFlags |= kCalcInscribedDiameterMeasured;
  arm->InscribedDiameter = 2.0 * x;
  arm->InscribedDiameterPoint = nearest;
  return 2.0 * x;
}

bool CalculateArmEntryAngle(Junction* junction, JunctionArm* arm, JunctionArm* nextExit) {
  // A single question has no other arm to share the circle with, so it lives just for this call;
  // the display list keeps its own copy.
  MidCircle circle;
  return EntryAngle(junction, arm, nextExit, &circle);
}

namespace {

// The entry angle, with the mid-circulatory circle kept for the next arm
// (the centre is the junction's and stays put between arms).
bool EntryAngle(Junction* junction, JunctionArm* arm, JunctionArm* nextExit, MidCircle* midCircle) {
  // Reads the crossing points and tangents of this arm's entry and exit and of the next exit, so
  // CalculateArmEntryDirection and CalculateArmExitDirection must already have run for both arms.
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !arm) return false;
  JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
  // With no exit to conflict with, the angle is 0 and the method -1, yet the calculation counts as
  // done.
  if (!nextExit) {
    arm->ConflictMethodUsed = -1;
    entry.EntryAngle = 0.0;
    arm->CalculationFlags |= kCalcEntryAngleDone;
    return true;
  }
  const sPoint* centre = &junction->Location;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  for (const JunctionArmIntersectPoints* p : {&entry, &arm->Exit.IntersectPoints}) {
    sPLine line;
    sPLine::Add(&line, &p->YieldRoadCentreIntersect);
    const sPoint end = Towards(&p->YieldRoadCentreIntersect, outside, p->CentreLineTangent);
    sPLine::Add(&line, &end);
    AddDisplayLine(&junction->VehicleConflictTangentList, &line);
    sPLine::Drop(&line);
  }
  const JunctionArmIntersectPoints& exit = nextExit->Exit.IntersectPoints;
  // Method 2: half the angle between the entry and the next exit's path.
  bool has2 = false;
  double angle2 = 0.0, f = 0.0;
  sPoint x{};
  // The two paths must meet, and the meeting point must lie between the arms: on opposite sides of
  // the lines from the centre to the entry's and the exit's PointA.
  if (CalcBearingsIntersectionPt(&entry.YieldRoadCentreIntersect, entry.CentreLineTangent,
                                 &exit.YieldRoadCentreIntersect, exit.CentreLineTangent, &x) == 0 &&
      SideOfLine(centre, &entry.PointA, &x) != SideOfLine(centre, &exit.PointA, &x)) {
    const double g = junction->HostData.DrivingConvention == 2 ? entry.CentreLineTangent - exit.CentreLineTangent
                                                               : exit.CentreLineTangent - entry.CentreLineTangent;
    // Parallel paths, with a turn of 0, give exactly pi and are refused. A turn of 2 rad leaves
    // 1.14, so the angle is 0.57 rad.
    const double e = kPi - modAngle(g);
    if (e < kPi) {
      has2 = true;
      angle2 = e / 2.0;
      // How far out the paths meet; the choice under ConflictMethod 1 compares it with the radius
      // of the mid-circulatory circle.
      f = Distance2D(centre, &x);
    }
  }
  // Method 3: against the tangent of the mid-circulatory circle.
  double lanes = 0.0;
  // At least one lane is counted, and the upper bound keeps the loop within the first
  // kOutsideRadiusLanes widths whatever lane count is stored.
  const int32_t counted = std::min(std::max(r->CirculatoryLanes, 1), kOutsideRadiusLanes);
  for (int32_t i = 0; i < counted; ++i) lanes += r->CirculatoryLaneWidths[i];
  // Radius to the middle of the circulating lanes. An island 20 across, an apron of 2, an offset
  // of 0.5 and two lanes of 4 give 10 + 2 + 0.5 + 4 = 16.5.
  const double h = r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->InsideLaneOffset + lanes / 2.0;
  bool has3 = false;
  double angle3 = 0.0;
  sPoint hit{};
  double tangent = 0.0;
  if (LineToCircleIntersect(centre, h, &entry.YieldRoadCentreIntersect, entry.CentreLineTangent, &hit, &tangent) >
      0) {
    angle3 = modAngle(entry.CentreLineTangent - tangent);
    // For the other driving side the angle is measured from the opposite direction of the tangent,
    // hence its supplement.
    if (junction->HostData.DrivingConvention != 2) angle3 = modAngle(kPi - angle3);
    has3 = angle3 < kPi;
  }
  // The circle is shown whether or not the entry line hits it. The line belongs to midCircle and
  // is copied into the list.
  AddDisplayLine(&junction->VehicleConflictPathList, midCircle->About(centre, h));

  const int32_t m = arm->ConflictMethod;
  bool unmet = false;
  int32_t used = -1;
  if (has2 && has3) {
    // Method 1 lets the geometry decide: paths that meet at or outside the circle use method 2,
    // those that meet inside it method 3. With h = 16.5, f = 18 gives 2 and f = 12 gives 3.
    if (m == 1)
      used = f >= h ? 2 : 3;
    else if (m == 2 || m == 3)
      used = m;
    else
      used = 0;
  } else if (has2) {
    used = 2;
    // If the method asked for cannot be worked out but the other can, the other one's angle is
    // used and the arm is marked and gets a warning.
    unmet = m == 3;
  } else if (has3) {
    used = 3;
    unmet = m == 2;
  }
  // Besides 2 and 3, the stored value is 0 when both methods work but the setting names none of
  // them, and -1 when neither works. The angle is 0 in both cases.
  arm->ConflictMethodUsed = used;
  entry.EntryAngle = used == 2 ? angle2 : used == 3 ? angle3 : 0.0;
  // Cleared on this path before it may be set again, so a mark from an earlier run does not
  // outlive its cause.
  arm->Flags &= ~kArmConflictMethodUnmet;
  if (unmet) {
    arm->Flags |= kArmConflictMethodUnmet;
    char16_t label[kWarningLabelCapacity] = {};
    FormatArmWarningLabel(arm, kWarningLabelNoSide, 0, label, kWarningLabelCapacity, nullptr, 0, nullptr,
                          0);
    AddWarningSymbol(&junction->Warnings, 0, kTestEntryConflictAngleMethod, static_cast<int16_t>(arm->ArmIndex), -1,
                     label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &arm->IntersectPoint, nullptr,
                     &junction->HostData, nullptr);
  }
  arm->CalculationFlags |= kCalcEntryAngleDone;
  return true;
}

}  // namespace

// Approach width 100 m before the entry, as the shortest distance from the inner line to the outer
// one. An approach too short for that falls back to HUDValues.V, which must therefore be set
// already and still be in drawing units. In that case the two output points are left untouched.
double CalculateArmApproachWidthUpstream(Junction* junction, JunctionArm* arm, sPoint* upstream, sPoint* across) {
  if (!junction || !arm) return 0.0;
  double result = arm->HUDValues.V;
  // The inner line up to the carriageway: the stored one runs on past it.
  sPLine innerLine;
  GetInnerDefinitionLine(junction, arm, 0, &innerLine);
  const sPLine* inner = &innerLine;
  const double reach = kUpstreamMicrometres * CorvaldCadEntity::LengthScale(junction);
  const double d = Along(inner, &arm->Entry.IntersectPoints.PointA);
  sPoint p{};
  // With 130 m of line before PointA the point lies 30 m from its start; with 80 m, or exactly 100
  // m, the fallback applies.
  const bool found =
      d > reach && GetPointAlongOnsPLine(inner, nullptr, 0.0, 0, 0, d - reach, nullptr, nullptr, &p, nullptr) == 1;
  // The point was copied out, so the line can go before either return.
  DropsPLineVertexList(&innerLine);
  if (!found) return result;
  sPoint q{};
  double width = 0.0;
  if (MinDistanceTosPLine(&arm->Entry.CalculatedLines.OuterDefinitionLine, &p, &q, &width, nullptr, nullptr,
                          nullptr) != 1)
    return result;
  if (upstream) *upstream = p;
  if (across) *across = q;
  return width;
}

// Divides in place, so it must run once per calculation and after everything that reads these
// values as drawing units. In a millimetre drawing _1m is 1000, and an E of 7300 becomes 7.3.
void ConvertCapacityValues(Junction* junction, int32_t n) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return;
  const double f = CorvaldCadEntity::_1m(junction);
  n = std::clamp(n, 0, kJunctionMaxArms);
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    JunctionArmHUDValues& h = arm->HUDValues;
    // Just the lengths of the chosen ArcadyType are converted; the other type's own fields stay in
    // drawing units, and any other type converts nothing.
    if (r->ArcadyType == 0)
      for (double* value : {&h.E, &h.D, &h.V, &h.L, &h.R}) *value /= f;
    else if (r->ArcadyType == 1)
      for (double* value : {&h.ApproachWidth, &h.VM, &h.E, &h.LM, &h.Dist, &h.K}) *value /= f;
  }
}

// Fills the values of both types in three passes over the arms, then converts. The first pass sets
// widths, flare, directions, radius and diameter. The second needs the directions of the next exit
// arm, so it cannot be merged into the first. The third reads V and the flare lengths kept from
// the first. Conversion comes last because the passes work in drawing units.
void CalculateCapacityValues(Junction* junction, int32_t n) {
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return;
  n = std::clamp(n, 0, kJunctionMaxArms);
  // The flare length each arm's entry gave for its approach width: the
  // second value set asks again for the width upstream, which is the same
  // width wherever the arm is too short to measure one, and nothing between
  // the two asks moves the lines or points the flare is measured on.
  FlareAsked asked[kJunctionMaxArms] = {};
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    JunctionArmHUDValues& h = arm->HUDValues;
    JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
    h.V = JunctionArm::EffectiveTotalApproachLanes(arm) * arm->Entry.RoadLaneWidth;
    CalculateArmFlareGeometry(junction, arm, h.V, 1, &entry.EffectiveFlareLength, &entry.SharpnessOfFlare);
    // Kept even when the measurement fails: the length is then 0, and asking again at the same
    // width would give 0 as well.
    asked[i] = FlareAsked{true, h.V, entry.EffectiveFlareLength};
    CalculateArmEntryDirection(junction, arm);
    CalculateArmExitDirection(junction, arm);
    CalculateArmEntryRadius(junction, arm);
    h.L = entry.EffectiveFlareLength;
    h.E = Distance2D(&entry.PointA, &entry.PointB);
    h.R = entry.EntryRadius;
    // The design diameter from the outside radius and curb offset (19.5 and 0.5 give 40) stands
    // unless the arm has finished crossovers and an entry curb to measure.
    h.D = 2.0 * (JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset);
    h.ExitOnly = (arm->Flags & kArmNoEntry) ? 1 : 0;
    if (JunctionArm::EntryAllowed(arm) && arm->CrossoverDone && arm->Entry.CalculatedLines.OuterCurbLine.FirstVertex)
      h.D = CalculateArmInscribedDiameter(junction, arm);
  }
  MidCircle midCircle;
  for (int32_t k = 0; k < n; ++k) {
    JunctionArm* arm = junction->ArmTable[k].Arm;
    if (!arm) continue;
    EntryAngle(junction, arm, NextExitArm(junction, k, n), &midCircle);
    // The sign from the construction is dropped here; pi / 4 either way becomes 45 degrees.
    arm->HUDValues.PHI = std::fabs(arm->Entry.IntersectPoints.EntryAngle) * kRadiansToDegreesExact;
  }
  for (int32_t k = 0; k < n; ++k) {
    JunctionArm* arm = junction->ArmTable[k].Arm;
    if (!arm) continue;
    JunctionArmHUDValues& h = arm->HUDValues;
    h.ApproachWidth = JunctionArm::EffectiveTotalApproachLanes(arm) * arm->Entry.RoadLaneWidth;
    // Returns V itself on a short approach, bit for bit, which is what lets the kept flare length
    // be used below.
    h.VM = CalculateArmApproachWidthUpstream(junction, arm, nullptr, nullptr);
    if (asked[k].Same(h.VM))
      h.LM = asked[k].Length;
    else
      CalculateArmFlareGeometry(junction, arm, h.VM, 0, &h.LM, nullptr);
    // Zeroed before the early exits below, so an arm with no next exit, or one whose line to it
    // meets the island, does not keep values from an earlier run.
    h.G50 = 0.0;
    h.Dist = 0.0;
    h.K = 0.0;
    // This keeps the masked bit, so the value is 0 or 4, not 0 or 1; test it for non-zero.
    h.SplitterIsland = arm->Flags & kArmSplitterIslandFlag;
    JunctionArm* next = NextExitArm(junction, k, n);
    if (!next) continue;
    const sPoint* from = &arm->Entry.IntersectPoints.PointA;
    const sPoint* to = &next->Exit.IntersectPoints.PointA;
    sPoint hits[2];
    bool onLine[2];
    // A line between the two PointA corners that meets the central island is no usable distance,
    // so Dist and K stay 0.
    if (IntersectLineAndCircle(from, to, &junction->Location, r->CentreIslandDiameter / 2.0, hits, onLine) > 0)
      continue;
    h.Dist = Distance2D(from, to);
    h.K = PolylineLengthToPoint(&next->Exit.CalculatedLines.OuterDefinitionLine, &next->Exit.IntersectPoints.PointB) +
          PolylineLengthToPoint(&arm->Entry.CalculatedLines.OuterDefinitionLine, &arm->Entry.IntersectPoints.PointB);
  }
  ConvertCapacityValues(junction, n);
}
