// The outer kerbs of a roundabout arm's sides, their joins at corners and
// slip lanes, and their grips.
#include "jtn/JTN_OuterKerb.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CorvaldDimension.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineJoins.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_SegmentBoxes.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_KerbCornerParallels.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Lower bound for CurbTaperLengthRatio, the taper's length per unit of offset change. It keeps a
// ratio above zero in the side even when the taper has been shortened to nothing.
constexpr double kSmallestTaperRatio = 0.001;
// The drag dimension the kerb grips show their value in.
constexpr int32_t kKerbGripDimension = 4;
constexpr int32_t kDimensionWithExtraValue = 0x1000;
constexpr int32_t kDimensionAlongLine = 4;

double Mm(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

// Mirrors the geometry for the driving side: convention 2 gives -1, any other value +1. SideSign
// and the corner radius are both built on it.
double DrivingSign(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0; }

// The side sign b: the driving-side sign for the entry, its opposite for
// the exit. Offsets to the right of a source line are positive.
double SideSign(const Junction* junction, bool entry) { return entry ? DrivingSign(junction) : -DrivingSign(junction); }

JunctionArmSideValues* SideOf(JunctionArm* arm, bool entry) { return entry ? &arm->Entry : &arm->Exit; }

// An exit side's slip lane settings are held by the preceding entry arm, so both sides of a corner
// read the same SlipLane record.
JunctionArm* SlipLaneOwner(const Junction* junction, JunctionArm* arm, bool entry) {
  return entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
}

// True selects the slip-lane construction in CalculateArmOuterKerb. It also switches off the two
// taper grips, because that construction reads none of the CurbTaper values.
bool AdjustsWithFlare(const JunctionArm* owner, bool entry) {
  return JunctionArm::HasSlipLanes(owner) &&
         (entry ? owner->SlipLane.Entry.EntryAdjustCurbOffsetWithFlare : owner->SlipLane.Exit.ExitAdjustCurbOffsetWithFlare);
}

// Adds up the distances between neighbouring vertices without reading Bulge, so an arc segment
// counts by its chord. An empty line gives 0.
double PolylineLength(const sPLine* line) {
  double length = 0.0;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) length += Distance2D(&v->Point, &v->Next->Point);
  return length;
}

// The vertex at distance d along the line, inserted there unless a vertex
// lies within the tolerance.
sPLineVertex* VertexAtDistance(sPLine* line, double d, double tolerance) {
  // An insertion changes the line passed in, so a caller that must keep its line unaltered has to
  // pass a copy. A negative distance counts as 0.
  sPoint point{};
  sPLineVertex* segment = nullptr;
  if (GetPointAlongOnsPLine(line, line->FirstVertex, 0.0, 0, 0, std::max(d, 0.0), &segment, nullptr, &point,
                            nullptr) != 1)
    return nullptr;
  if (!segment) return nullptr;
  // Reusing a near vertex avoids very short segments. With a 150 mm tolerance, a distance of 100
  // mm from the line's start gives the first vertex instead of a new one.
  if (Distance2D(&segment->Point, &point) <= tolerance) return segment;
  if (segment->Next && Distance2D(&segment->Next->Point, &point) <= tolerance) return segment->Next;
  return InsertsPLineVertexAtPoint(line, segment, &point, tolerance);
}

// The unit normal of the segment starting at the vertex (the last vertex:
// its incoming segment), to the right of the line.
bool RightNormal(const sPLineVertex* v, sPoint* n) {
  // A lone vertex has neither neighbour, so one of the two ends is null and the test below returns
  // false.
  const sPLineVertex* a = v->Next ? v : v->Previous;
  const sPLineVertex* b = v->Next ? v->Next : v;
  if (!a || !b) return false;
  // For a segment from (0,0) to (10,0) the length is 10 and the normal (0,-1), the right-hand side
  // when travelling along +x. A zero-length segment has no direction and is refused, as is a NaN
  // length.
  const double d = Distance2D(&a->Point, &b->Point);
  if (!(d > 0.0)) return false;
  *n = sPoint{(b->y - a->y) / d, -(b->x - a->x) / d, 0.0};
  return true;
}

// One change point of the kerb: a vertex of the source line, the signed offset there (positive to
// the right), the fillet radius for the kerb's corner and the design test to report when that
// fillet is not made. Radius 0 asks for no fillet and so gives no warning.
struct Station {
  sPLineVertex* vertex;
  double offset;
  double radius;
  int16_t warning;
};

// The warning is placed on the kerb, by moving out from the source vertex along its normal.
// Without a normal it stays on the vertex itself.
void AddKerbWarning(Junction* junction, JunctionArm* arm, int16_t test, const sPLineVertex* vertex, double offset) {
  sPoint n{};
  sPoint at = vertex->Point;
  if (RightNormal(vertex, &n)) at = sPoint{vertex->x + offset * n.x, vertex->y + offset * n.y, 0.0};
  AddArmWarningAtPoint(junction, arm, test, &at);
}

// The target is emptied before the source is read, so the two must be different lines. Only the
// vertices and their bulges are carried over.
void CopyLine(sPLine* to, const sPLine* from) {
  sPLine::Drop(to);
  for (const sPLineVertex* v = from->FirstVertex; v; v = v->Next) sPLine::Add(to, v->x, v->y, v->z, v->Bulge);
}

// The point of the line nearest p, with its station.
bool StationOf(const sPLine* line, const sPoint* p, sPoint* foot, double* station) {
  // Either output may be null, and neither is written when no nearest point is found.
  double along = 0.0;
  sPoint q{};
  if (MinDistanceTosPLine(line, p, &q, nullptr, nullptr, &along, nullptr) != 1) return false;
  if (foot) *foot = q;
  if (station) *station = along;
  return true;
}

}  // namespace

// Returns a pointer to the line stored in the arm, not a copy. With slip lanes the kerb follows
// the slip lane's outer line instead of the ordinary one. Null only for a null junction or arm.
sPLine* KerbSourceLine(const Junction* junction, JunctionArm* arm, int32_t entrySide) {
  if (!junction || !arm) return nullptr;
  const bool entry = entrySide != 0;
  JunctionArm* owner = SlipLaneOwner(junction, arm, entry);
  JunctionArmCalculatedLines& lines = SideOf(arm, entry)->CalculatedLines;
  return JunctionArm::HasSlipLanes(owner) ? &lines.SlipLaneOuterDefinitionLine : &lines.OuterDefinitionLine;
}

// Makes the same choice as endOffset in CalculateArmOuterKerbSide. The two must agree, or the
// taper-length grip would no longer lie on the kerb.
double KerbRoundaboutEndOffset(const Junction* junction, JunctionArm* arm, int32_t entrySide) {
  if (!junction || !arm) return 0.0;
  JunctionArm* owner = SlipLaneOwner(junction, arm, entrySide != 0);
  return JunctionArm::HasSlipLanes(owner) ? owner->SlipLane.Curve.OuterCurbOffset : junction->CurbOffset;
}

// A kerb is built only when both arms of the corner exist, the one allowing entry and the other
// exit. If that holds, the flare setting decides which of the two constructions runs.
bool CalculateArmOuterKerb(Junction* junction, JunctionArm* arm, int32_t entrySide) {
  RecordJunctionCall("CalculateArmOuterKerb");
  if (!junction || !arm) return false;
  const bool entry = entrySide != 0;
  JunctionArm* entryArm = entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
  JunctionArm* exitArm = entry ? JunctionArm::GetNextExitArm(arm, junction) : arm;
  bool usable = entryArm && exitArm;
  // This clears the entry arm's kerb even when the call is for the neighbouring exit side, and the
  // exit test below does the reverse. A kerb left from an earlier calculation therefore cannot
  // outlive the loss of its arm's traffic direction.
  if (entryArm && !JunctionArm::EntryAllowed(entryArm)) {
    sPLine::Drop(&entryArm->Entry.CalculatedLines.OuterCurbLine);
    usable = false;
  }
  if (exitArm && !JunctionArm::ExitAllowed(exitArm)) {
    sPLine::Drop(&exitArm->Exit.CalculatedLines.OuterCurbLine);
    usable = false;
  }
  if (!usable) {
    // No pair: this side carries no traffic past a kerb of its own.
    sPLine::Drop(&SideOf(arm, entry)->CalculatedLines.OuterCurbLine);
    return false;
  }
  if (AdjustsWithFlare(SlipLaneOwner(junction, arm, entry), entry))
    return CalculateArmOuterKerbWithSlipLane(junction, arm, entrySide);
  return CalculateArmOuterKerbSide(junction, arm, entrySide);
}

// Offsets the source line through at most four stations: the first vertex and the taper start at
// the side's CurbOffset, then the taper end and the last vertex at the roundabout-end offset.
// Between the two middle stations the kerb runs from one offset to the other. Clamped and
// shortened values are written back, so the arm holds what was built.
bool CalculateArmOuterKerbSide(Junction* junction, JunctionArm* arm, int32_t entrySide) {
  if (!junction || !arm) return false;
  const bool entry = entrySide != 0;
  JunctionArmSideValues* side = SideOf(arm, entry);
  JunctionArm* owner = SlipLaneOwner(junction, arm, entry);
  const double mm = Mm(junction);
  // Values that cannot be built are clamped where they are stored.
  side->CurbOffset = std::max(side->CurbOffset, 0.0);
  side->CurbTaperOffset = std::max(side->CurbTaperOffset, 0.0);
  side->CurbTaperOuterRadius = std::max(side->CurbTaperOuterRadius, 0.0);
  side->CurbTaperInnerRadius = std::max(side->CurbTaperInnerRadius, 0.0);
  // Written as a negated comparison so that a NaN ratio is replaced as well as a zero or negative
  // one.
  if (!(side->CurbTaperLengthRatio > 0.0)) side->CurbTaperLengthRatio = kSmallestTaperRatio;
  // A pointer, because the clamp is stored at its origin. Without slip lanes that is the
  // junction's own CurbOffset, which the other arms' kerbs read too.
  double* endOffset =
      JunctionArm::HasSlipLanes(owner) ? &owner->SlipLane.Curve.OuterCurbOffset : &junction->CurbOffset;
  *endOffset = std::max(*endOffset, 0.0);
  const double m = *endOffset;
  const double e = side->CurbOffset;
  double f = side->CurbTaperOffset;
  // Read after the clamps, so the length is worked out from the corrected side values.
  double T = JunctionArmSideValues::CurbTaperLength(side, junction);
  const double v = std::fabs(e - m);
  sPLine* source = KerbSourceLine(junction, arm, entrySide);
  if (!sPLine::IsALine(source)) return false;
  const double b = SideSign(junction, entry);
  const double L = PolylineLength(source);
  // A shortened taper is stored back; never below 0, never a ratio below
  // the smallest one.
  auto storeTaper = [&](double length) {
    // The ratio is length over offset change: 4750 mm over a change of 500 mm stores 9.5. With
    // equal offsets there is nothing to divide by and the stored ratio is kept.
    T = std::max(length, 0.0);
    if (v > 0.0) side->CurbTaperLengthRatio = std::max(T / v, kSmallestTaperRatio);
  };
  // A taper start beyond the line is pulled back so that the taper ends at the line's end: L
  // 10000, f 12000 and T 4000 give f 6000. If the taper alone is too long, say T 11000, f becomes
  // 0 and T is cut to 9750 (values in mm).
  if (f > L) {
    f = L - T;
    if (f <= 0.0) {
      f = 0.0;
      storeTaper(L - 250.0 * mm);
    }
    side->CurbTaperOffset = f;
  }
  std::vector<Station> stations;
  stations.push_back({source->FirstVertex, e * b, 0.0, 0});
  // The vertex is inserted into the stored source line itself, since the offset routines take
  // their stations as vertices of that line.
  sPLineVertex* start = VertexAtDistance(source, f, 150.0 * mm);
  if (!start) start = source->FirstVertex;
  // A start that falls on the first vertex gets no station of its own, so no vertex is listed
  // twice. The outer taper radius is then not used.
  if (start != source->FirstVertex)
    stations.push_back({start, e * b, side->CurbTaperOuterRadius,
                        entry ? kTestEntryKerbTaperOuterRadius : kTestExitKerbTaperOuterRadius});
  // With L 20000, f 15000 and T 8000 the taper is cut to 4750. The 250 mm kept free exceeds the
  // 150 mm snapping tolerance, so where f leaves that much room the taper end does not fall onto
  // the last vertex.
  if (f + T > L) storeTaper(L - f - 250.0 * mm);
  sPLineVertex* end = VertexAtDistance(source, f + T, 150.0 * mm);
  if (!end) end = source->LastVertex;
  // A taper shorter than the tolerance can end on the vertex where it starts. Moving on one vertex
  // gives the change of offset a segment to run over.
  if (end == stations.back().vertex && end->Next) end = end->Next;
  // If the start already is the last vertex there is no later one to use, and that station simply
  // takes the roundabout-end offset.
  if (end != stations.back().vertex)
    stations.push_back({end, m * b, side->CurbTaperInnerRadius,
                        entry ? kTestEntryKerbTaperInnerRadius : kTestExitKerbTaperInnerRadius});
  else
    stations.back().offset = m * b;
  if (stations.back().vertex != source->LastVertex) stations.push_back({source->LastVertex, m * b, 0.0, 0});

  // Rows keep the order of the stations, because the loop at the end reads each row's
  // cornerFilleted against the station with the same index.
  std::vector<sPlineVariableOffsetPoint> rows;
  for (const Station& s : stations) rows.push_back({s.vertex, s.offset, s.radius, false});
  sPLine* kerb = &side->CalculatedLines.OuterCurbLine;
  sPLine::Drop(kerb);
  if (rows.size() < 2 ||
      !CreateVariableOffsetsPline(kerb, source, rows.data(), static_cast<int32_t>(rows.size()), true, false)) {
    // A kerb whose corners cannot all be made still follows the line at
    // its offsets.
    sPLine::Drop(kerb);
    // The fixed arrays limit how many stations can be passed on, hence the cap on count.
    sPLineVertex* vertices[kMaxListedOffsets] = {};
    double offsets[kMaxListedOffsets] = {};
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(stations.size()), kMaxListedOffsets);
    for (int32_t i = 0; i < count; ++i) {
      vertices[i] = stations[i].vertex;
      offsets[i] = -stations[i].offset;  // this one offsets to the left
    }
    VariableOffsetBetweenVertices(kerb, source, vertices, offsets, count, 0.1 * mm, nullptr, 0);
  }
  DropsPLineSpikes(kerb);
  // Corners whose flag is still false are reported, while the kerb itself is kept. The first and
  // last vertices have radius 0 and are skipped.
  for (size_t i = 0; i < stations.size(); ++i)
    if (stations[i].radius > 0.0 && !rows[i].cornerFilleted)
      AddKerbWarning(junction, arm, stations[i].warning, stations[i].vertex, stations[i].offset);
  return sPLine::IsALine(kerb);
}

// Offsets the slip lane's outer line for the kerb beside the slip lane, then offsets the ordinary
// outer line for the kerb on the approach. Both are cut at their crossing and joined by a fillet
// into OuterCurbLine. False after the first offset has succeeded means the two parts were not
// joined; the slip lane's part is then still in OuterCurbLine.
bool CalculateArmOuterKerbWithSlipLane(Junction* junction, JunctionArm* arm, int32_t entrySide) {
  if (!junction || !arm) return false;
  const bool entry = entrySide != 0;
  JunctionArm* owner = SlipLaneOwner(junction, arm, entry);
  if (!JunctionArm::HasSlipLanes(owner)) return CalculateArmOuterKerbSide(junction, arm, entrySide);
  JunctionArmSideValues* side = SideOf(arm, entry);
  JunctionArmCalculatedLines& lines = side->CalculatedLines;
  const JunctionArmSlipLane& s = owner->SlipLane;
  const double mm = Mm(junction);
  const double b = SideSign(junction, entry);
  // Clamped for this calculation only; unlike in CalculateArmOuterKerbSide the stored CurbOffset
  // is not changed.
  const double l = std::max(side->CurbOffset, 0.0);
  const double B = s.Curve.OuterCurbOffset;
  const sPLine* slipOuter = &lines.SlipLaneOuterDefinitionLine;
  sPLine* outer = &lines.OuterDefinitionLine;
  if (!sPLine::IsALine(slipOuter)) return false;
  sPLine* kerb = &lines.OuterCurbLine;
  sPLine::Drop(kerb);
  // The kerb of the slip lane itself.
  if (!CreateOffsetsPline(kerb, slipOuter, b * B, true, false, true) || !sPLine::IsALine(kerb)) {
    sPLine::Drop(kerb);
    return false;
  }
  // With equal offsets the slip lane's parallel already has the approach offset, so there is no
  // second part to join. Without an ordinary outer line there is nothing to build one from.
  if (l == B || !sPLine::IsALine(outer)) return true;

  // Where the slip lane leaves the carriageway (J) and its inner taper and
  // outer flare lengths, as the slip-lane geometry has them.
  double J = 0.0;
  if (!StationOf(outer, &slipOuter->FirstVertex->Point, nullptr, &J)) return false;
  const double Lin = GetSlipLaneTaperLength(junction, arm, entrySide);
  const double Lout = GetSlipLaneFlareLength(junction, arm, entrySide);
  const double t = s.General.InnerLaneWidth + (s.General.SlipLaneType != 0 ? s.General.OuterLaneWidth : 0.0);
  const double h = s.Curve.hasSlipLaneIsland ? (entry ? s.Curve.EntryIslandWidth : s.Curve.ExitIslandWidth) : 0.0;
  const double w = side->RoadLaneWidth;
  const int32_t newLane = entry ? s.Entry.EntryNewLaneNumber : s.Exit.ExitNewLaneNumber;
  const int32_t k = entry ? JunctionArm::NumberOfEntryDivertedSlipLanes(owner) : JunctionArm::NumberOfExitDivertedSlipLanes(owner, junction);
  // The lanes counted from the new lane's number, as a width. For SlipLaneType 1 and a lane width
  // of 3.5, new lane number 0 gives 7, 1 gives 3.5 and 2 gives 0.
  const double H = (s.General.SlipLaneType - newLane + 1) * w;
  const double W = t + junction->CurbOffset + h + s.Curve.InnerCurbOffset - H;
  const double gap = entry ? s.Entry.EntryGapLength : s.Exit.ExitGapLength;
  const double region = entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength;
  const double innerRadius = entry ? s.Entry.EntryInnerFlareRadius : s.Exit.ExitInnerFlareRadius;
  const double outerRadius = entry ? s.Entry.EntryOuterFlareRadius : s.Exit.ExitOuterFlareRadius;
  const double tolerance = 20.0 * mm;

  // Working lines. base is a copy because VertexAtDistance may insert vertices, and the arm's
  // outer definition line must not gain them.
  sPLine base, C;
  CopyLine(&base, outer);
  bool joined = false;
  // Approach kerb closer to its line than the slip lane's kerb: the parallel keeps one offset up
  // to J, allowing for the k diverted lanes, and then widens towards the far station.
  if (l < B) {
    sPLineVertex* far = VertexAtDistance(&base, Lin + gap + J + region, 100.0 * mm);
    sPLineVertex* atJ = VertexAtDistance(&base, J, 100.0 * mm);
    // The flare widens by W over Lout, and the far station lies Lin + gap + region beyond J. With
    // a distance of 40, W 4 and Lout 80 the widening is 40 * 4 / 80 = 2, on top of H + l. Without
    // a flare length the division is avoided and no widening is added.
    const double farOffset = Lout > 0.0 ? ((Lin + gap + region) * W / Lout + H + l) : (H + l);
    std::vector<sPlineVariableOffsetPoint> rows;
    rows.push_back({base.FirstVertex, (l + k * w) * b, 0.0, false});
    if (atJ && atJ != base.FirstVertex) rows.push_back({atJ, (l + k * w) * b, outerRadius, false});
    if (far && far != rows.back().vertex) rows.push_back({far, farOffset * b, 0.0, false});
    if (rows.size() >= 2 &&
        CreateVariableOffsetsPline(&C, &base, rows.data(), static_cast<int32_t>(rows.size()), true, false)) {
      sPoint X{};
      if (FindFirstPolylineCrossing(kerb, &C, &X, true, true, nullptr)) {
        // A null point leaves that end open: the slip lane's kerb keeps its part from the crossing
        // onwards and the approach parallel its part up to it. This is the order
        // JoinKerbLinesWithFillet expects, its second line running into the start of its first.
        TrimsPLineBetweenPoints(kerb, &X, nullptr, tolerance);
        TrimsPLineBetweenPoints(&C, nullptr, &X, tolerance);
        joined = JoinKerbLinesWithFillet(kerb, &C, innerRadius, tolerance, true);
      }
    }
  } else {
    // Approach kerb further out than the slip lane's kerb: a parallel at a constant offset is
    // enough. If the one at H + l misses the slip lane's kerb, a second is tried one lane width
    // plus l out.
    if (CreateOffsetsPline(&C, &base, (H + l) * b, true, false, true)) {
      sPoint X{};
      bool meets = FindFirstPolylineCrossing(kerb, &C, &X, true, true, nullptr) != nullptr;
      if (!meets) {
        sPLine::Drop(&C);
        meets = CreateOffsetsPline(&C, &base, (w + l) * b, true, false, true) &&
                FindFirstPolylineCrossing(kerb, &C, &X, true, true, nullptr) != nullptr;
      }
      if (meets) {
        TrimsPLineBetweenPoints(kerb, &X, nullptr, tolerance);
        TrimsPLineBetweenPoints(&C, nullptr, &X, tolerance);
        joined = JoinKerbLinesWithFillet(kerb, &C, outerRadius, tolerance, true);
      }
    }
  }
  sPLine::Drop(&base);
  sPLine::Drop(&C);
  return joined;
}

// Joins the end of lineB to the start of lineA. With merge the result is lineB followed by lineA,
// and it is stored in lineA; lineB is changed as well. A radius of 0 or less skips the fillet and
// the lines are put together as they are.
bool JoinKerbLinesWithFillet(sPLine* lineA, sPLine* lineB, double r, double tol, bool merge) {
  if (!lineA || !lineB || !lineA->FirstVertex || !lineB->LastVertex) return false;
  if (r > 0.0 && sPLine::IsALine(lineA) && sPLine::IsALine(lineB)) {
    // Both end segments, lengthened so that a fillet can reach them.
    const sPoint a0 = lineA->FirstVertex->Point, a1 = lineA->FirstVertex->Next->Point;
    const sPoint b0 = lineB->LastVertex->Previous->Point, b1 = lineB->LastVertex->Point;
    const sPoint da{a1.x - a0.x, a1.y - a0.y, 0}, db{b1.x - b0.x, b1.y - b0.y, 0};
    // Points p1 and p2 span lineB's last segment, p3 and p4 lineA's first. A last segment of
    // length 2 is lengthened by 200 backwards and 60 forwards, so a radius too large for the short
    // segment can still find its tangent points.
    const sPoint p1{b0.x - 100 * db.x, b0.y - 100 * db.y, 0};
    sPoint p2{b1.x + 30 * db.x, b1.y + 30 * db.y, 0};
    sPoint p3{a0.x - 30 * da.x, a0.y - 30 * da.y, 0};
    const sPoint p4{a1.x + 100 * da.x, a1.y + 100 * da.y, 0};
    sPoint centre{};
    double startAngle = 0.0, sweep = 0.0;
    // LineFillet moves p2 and p3 to the ends of the arc, which the trims below rely on. On failure
    // neither line has been changed yet.
    if (LineFillet(&p1, &p2, &p3, &p4, r, &centre, &startAngle, &sweep) != 1) return false;
    TrimsPLineBetweenPoints(lineA, &p3, nullptr, tol);
    TrimsPLineBetweenPoints(lineB, nullptr, &p2, tol);
    // A bulge is the tangent of a quarter of the arc's angle, so a right-angle turn gives
    // tan(22.5°), about 0.414. It belongs to the segment leaving its vertex, so it is set on
    // lineB's last vertex before p3 is appended as the arc's end.
    lineB->LastVertex->Bulge = std::tan(sweep / 4.0);
    AppendPolylineVertex(lineB, &p3, false);
  }
  if (merge) {
    for (const sPLineVertex* v = lineA->FirstVertex; v; v = v->Next) {
      // After a fillet lineB ends where lineA begins, and this leaves out the repeated point. At a
      // tolerance of 20 mm, points within 0.02 mm count as the same.
      if (lineB->LastVertex && Distance2D(&lineB->LastVertex->Point, &v->Point) <= tol * 1e-3) continue;
      sPLine::Add(lineB, v->x, v->y, v->z, v->Bulge);
    }
    CopyLine(lineA, lineB);
  } else {
    for (const sPLineVertex* v = lineB->FirstVertex; v; v = v->Next) sPLine::Add(lineA, v->x, v->y, v->z, v->Bulge);
  }
  return true;
}

// Rounds the corner between two finished kerbs. The arc's centre is sought where parallels of both
// kerbs at the corner radius cross, and each kerb is cut at its point nearest that centre. Both
// kerbs must already be calculated, and they are changed in place.
bool JoinOuterKerbsAtCorner(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm) {
  RecordJunctionCall("JoinOuterKerbsAtCorner");
  if (!junction || !entryArm || !exitArm) return false;
  sPLine* entryKerb = &entryArm->Entry.CalculatedLines.OuterCurbLine;
  sPLine* exitKerb = &exitArm->Exit.CalculatedLines.OuterCurbLine;
  if (!sPLine::IsALine(entryKerb) || !sPLine::IsALine(exitKerb) || entryKerb == exitKerb) return false;
  // The corner radius, kept between a tenth of and the whole of each arm's
  // outer roundel radius.
  double r = ArmDistanceICRRatio::Length(&entryArm->EntryExitRadius, junction, entryArm);
  auto limit = [&r](double x) {
    // For a roundel radius of 20, a corner radius of 1 is raised to 2, one of 30 is lowered to 20
    // and one of 8 stays.
    if (std::min(r, x) <= x / 10.0)
      r = x / 10.0;
    else if (r >= x)
      r = x;
  };
  limit(ArmDistanceICRRatio::Length(&entryArm->Entry.OuterRoundelRadius, junction, entryArm));
  // The exit's limits are applied last and decide when the two ranges do not overlap: a radius of
  // 5 with roundel radii of 10 and 200 stays 5 in the first call and becomes 20 in the second.
  limit(ArmDistanceICRRatio::Length(&exitArm->Exit.OuterRoundelRadius, junction, exitArm));
  r *= DrivingSign(junction);
  const double mm = Mm(junction);
  // Each kerb's parallel by r, towards the corner; of them the crossing
  // below and their last vertices count, which their stretches far from the
  // other kerb never change.
  sPLine P, Q;
  KerbCornerParallelOptions options;
  options.gap = mm;
  // The signs are opposite because the corner lies on one side of the entry kerb and on the other
  // side of the exit kerb. For driving convention 2 r is already negative, which swaps both.
  KerbCornerParallels(entryKerb, -r, exitKerb, r, 0.1 * mm, options, &P, &Q);
  sPoint X{};
  // When the parallels do not meet, the centre is taken halfway between their last vertices, or
  // between the kerbs' own where a parallel is empty, so the corner can still be closed.
  if (!(sPLine::IsALine(&P) && sPLine::IsALine(&Q) && FindFirstPolylineCrossing(&P, &Q, &X, true, true, nullptr))) {
    const sPoint a = P.LastVertex ? P.LastVertex->Point : entryKerb->LastVertex->Point;
    const sPoint c = Q.LastVertex ? Q.LastVertex->Point : exitKerb->LastVertex->Point;
    X = sPoint{(a.x + c.x) / 2.0, (a.y + c.y) / 2.0, 0.0};
  }
  sPLine::Drop(&P);
  sPLine::Drop(&Q);
  sPoint V{}, W{};
  // Both nearest points are found before either kerb is cut, so a failure here leaves the two
  // kerbs as they were.
  if (!StationOf(entryKerb, &X, &V, nullptr) || !StationOf(exitKerb, &X, &W, nullptr)) return false;
  TrimPolylineAtPoint(entryKerb, &V, true, true);
  TrimPolylineAtPoint(exitKerb, &W, true, true);
  // Cut ends further apart than 300 mm are linked round the centre X. For nearer ones an arc would
  // be tiny, so both kerbs are simply extended to the shared midpoint.
  if (Distance2D(&V, &W) > 300.0 * mm) {
    AppendArcHalvesRoundCentre(junction, entryKerb, exitKerb, &V, &W, &X, 0.0);
  } else {
    const sPoint mid{(V.x + W.x) / 2.0, (V.y + W.y) / 2.0, (V.z + W.z) / 2.0};
    AppendPolylineVertex(entryKerb, &mid, false);
    AppendPolylineVertex(exitKerb, &mid, false);
  }
  return true;
}

// Cuts the two kerbs where they meet beside a slip lane: at a crossing near the entry kerb's end
// or, failing that, where the ends almost touch. True means that a cut was made; false leaves both
// kerbs unchanged.
bool JoinOuterKerbsAtSlipLane(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm) {
  RecordJunctionCall("JoinOuterKerbsAtSlipLane");
  if (!junction || !entryArm || !exitArm) return false;
  sPLine* entryKerb = &entryArm->Entry.CalculatedLines.OuterCurbLine;
  sPLine* exitKerb = &exitArm->Exit.CalculatedLines.OuterCurbLine;
  if (!sPLine::IsALine(entryKerb) || !sPLine::IsALine(exitKerb) || entryKerb == exitKerb) return false;
  const JunctionArmSlipLane& s = entryArm->SlipLane;
  const double mm = Mm(junction);
  const double width = s.General.InnerLaneWidth + (s.General.SlipLaneType != 0 ? s.General.OuterLaneWidth : 0.0);
  const sPoint end = entryKerb->LastVertex->Point;
  // Nothing is done when the ends already lie within 1 mm of each other and the lanes are no wider
  // than the middle radius.
  if (!(width > s.Curve.MiddleRadius || Distance2D(&end, &exitKerb->LastVertex->Point) > mm)) return false;
  // Crossings within twice the lane width of the entry kerb's end, in the
  // entry kerb's order.
  std::vector<sPoint> crossings;
  constexpr size_t kMaxCrossings = 64;
  // Only segments whose boxes meet can cross (within the test's slack): the
  // exit kerb's are tried in its order, so the crossings come as the plain
  // walk over every pair finds them.
  SegmentBoxes exitSegments(2.0 * kSlopeTolerance);
  for (sPLineVertex* c = exitKerb->FirstVertex; c && c->Next; c = c->Next) exitSegments.Add(c, c->Next);
  for (const sPLineVertex* a = entryKerb->FirstVertex; a && a->Next && crossings.size() < kMaxCrossings; a = a->Next) {
    // The callback's result tells the search whether to stop: false goes on to the next segment,
    // true ends it once the limit is reached.
    exitSegments.Search(SegmentBoxes::Of(a->Point, a->Next->Point, 0.0), [&](const SegmentBoxes::Segment& c) {
      sPoint x{};
      if (LinesIntersectWithinLength(&a->Point, &a->Next->Point, &c.Start->Point, &c.End->Point, &x) != 1)
        return false;
      // Crossings further away belong to other parts of the kerbs. With a single lane of 3.5 m,
      // only those within 7 m of the entry kerb's end are kept.
      if (Distance2D(&x, &end) <= 2.0 * width) crossings.push_back(x);
      return crossings.size() >= kMaxCrossings;
    });
  }
  if (!crossings.empty()) {
    // Several: the first that does not merely touch the entry kerb's end;
    // when every one does, the first.
    sPoint at = crossings.front();
    if (crossings.size() > 1) {
      for (const sPoint& x : crossings)
        if (Distance2D(&x, &end) > mm) {
          at = x;
          break;
        }
    }
    // Both kerbs keep their part from the start up to the same point, so they end together.
    TrimsPLineBetweenPoints(entryKerb, nullptr, &at, mm);
    TrimsPLineBetweenPoints(exitKerb, nullptr, &at, mm);
    return true;
  }
  // No crossing: an end that nearly touches the other kerb is cut there.
  sPoint onExit{}, onEntry{};
  double dEntry = 0.0, dExit = 0.0;
  const bool a = MinDistanceTosPLine(exitKerb, &end, &onExit, &dEntry, nullptr, nullptr, nullptr) == 1 &&
                 dEntry <= width;
  const bool c = MinDistanceTosPLine(entryKerb, &exitKerb->LastVertex->Point, &onEntry, &dExit, nullptr, nullptr,
                                     nullptr) == 1 &&
                 dExit <= width;
  // Each end must lie within 10 mm of the other kerb; one near end alone is not enough to count as
  // touching.
  if (a && c && dEntry < 10.0 * mm && dExit < 10.0 * mm) {
    // Only one kerb is cut, at the point nearest the end that lies closer. With 2 mm for the
    // entry's end and 6 mm for the exit's, the exit kerb is cut and the gap left is the smaller
    // one, 2 mm.
    if (dEntry <= dExit)
      TrimsPLineBetweenPoints(exitKerb, nullptr, &onExit, mm);
    else
      TrimsPLineBetweenPoints(entryKerb, nullptr, &onEntry, mm);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Grips

namespace {

// What a grip needs to know about its side, filled by ResolveGrip. The pointers refer to data held
// by the arms and own nothing.
struct KerbGrip {
  bool entry = true;
  JunctionArm* owner = nullptr;
  JunctionArmSideValues* side = nullptr;
  sPLine* source = nullptr;
  sPoint normal{};  // towards the kerb
};

// The side's grip context: false when the side is not usable or its source
// line or first normal is missing.
bool ResolveGrip(Junction* junction, JunctionArm* arm, bool entry, KerbGrip* g) {
  if (!junction || !arm) return false;
  const int32_t side = entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
  if (!IsSlipLaneUsable(junction, arm, side)) return false;
  g->entry = entry;
  g->owner = SlipLaneOwner(junction, arm, entry);
  g->side = SideOf(arm, entry);
  g->source = KerbSourceLine(junction, arm, side);
  if (!sPLine::IsALine(g->source)) return false;
  sPoint n{};
  if (!RightNormal(g->source->FirstVertex, &n)) return false;
  // The side sign turns the right-hand normal towards the kerb, so the grip code can add plain
  // positive offsets for entry and exit alike.
  const double b = SideSign(junction, entry);
  g->normal = sPoint{n.x * b, n.y * b, 0.0};
  return true;
}

// The point at distance d along the source line, with the normal towards
// the kerb on its segment.
bool AlongSource(const Junction* junction, const KerbGrip& g, double d, sPoint* point, sPoint* normal) {
  // Uses the point lookup directly and not VertexAtDistance, because asking for a grip's position
  // must not insert vertices into the source line.
  sPLineVertex* segment = nullptr;
  if (GetPointAlongOnsPLine(g.source, g.source->FirstVertex, 0.0, 0, 0, std::max(d, 0.0), &segment, nullptr, point,
                            nullptr) != 1 ||
      !segment)
    return false;
  sPoint n{};
  if (!RightNormal(segment, &n)) return false;
  const double b = SideSign(junction, g.entry);
  *normal = sPoint{n.x * b, n.y * b, 0.0};
  return true;
}

// The grip handlers are not told which side is being dragged, so it is derived from where the
// dragged point lies.
bool EntrySideOfPoint(const Junction* junction, const JunctionArm* arm, const sPoint* point) {
  return JunctionPointIsInsideSide(junction, arm, point);
}

// The kerb grips show their value while the junction is dragged (or its
// grips edited) and its dimensions element is shown while dragging.
bool ShowsDragDimension(const Junction* junction) {
  return IsJunctionBeingDragged(junction) && IsDimensionElementShownWhileDragging(junction);
}

void LinearDimension(Junction* junction, const sPoint& from, const sPoint& to, double value) {
  // Cleared before the display test, so an earlier dimension also goes away when no new one is to
  // be shown.
  ClearGripDimensions(junction, kKerbGripDimension);
  if (!ShowsDragDimension(junction)) return;
  CorvaldDimension& d = junction->DragDimensions[kKerbGripDimension];
  d.DimensionType = 1;
  d.StartPoint = from;
  d.EndPoint = to;
  d.Value = value / CorvaldCadEntity::_1m(junction);
  std::u16string(u"%.2f").copy(d.Format, kDimensionFormatChars - 1);
}

// A dimension along the source line between two of its points.
void AlongDimension(Junction* junction, const sPLine* source, const sPoint& from, const sPoint& to, double value,
                    double ratio, bool withRatio) {
  ClearGripDimensions(junction, kKerbGripDimension);
  if (!ShowsDragDimension(junction)) return;
  CorvaldDimension& d = junction->DragDimensions[kKerbGripDimension];
  d.DimensionType = kDimensionAlongLine;
  d.StartPoint = from;
  d.EndPoint = to;
  // The trim works on the dimension's own copy. If it fails, the copy is reduced to the source
  // line's first point, so the dimension never shows the whole line.
  CopyLine(&d.Polyline, source);
  if (!TrimsPLineBetweenPoints(&d.Polyline, &from, &to, Mm(junction))) {
    sPLine::Drop(&d.Polyline);
    sPLine::Add(&d.Polyline, source->FirstVertex->x, source->FirstVertex->y, 0.0);
  }
  d.Value = value / CorvaldCadEntity::_1m(junction);
  d.ExtraValue = ratio;
  if (withRatio) d.DimensionFlags |= kDimensionWithExtraValue;
  std::u16string(withRatio ? u"%.2f (1:%.1f)" : u"%.2f").copy(d.Format, kDimensionFormatChars - 1);
}

// Guards the grip handlers: a null pointer or a NaN or infinite coordinate is turned away before
// it can reach the stored offsets and ratios.
bool Finite(const sPoint* p) { return p && std::isfinite(p->x) && std::isfinite(p->y); }

}  // namespace

bool GetOuterKerbOffsetGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point) {
  KerbGrip g;
  if (!point || !ResolveGrip(junction, arm, entrySide != 0, &g)) return false;
  const sPoint d0 = g.source->FirstVertex->Point;
  const sPoint d1 = g.source->FirstVertex->Next->Point;
  const double length = Distance2D(&d0, &d1);
  // The grip sits 250 mm back beyond the line's first vertex. Otherwise it would coincide with the
  // taper-offset grip whenever CurbTaperOffset is 0.
  const double back = 250.0 * Mm(junction);
  const double c = g.side->CurbOffset;
  *point = sPoint{d0.x + c * g.normal.x - back * (d1.x - d0.x) / length,
                  d0.y + c * g.normal.y - back * (d1.y - d0.y) / length, 0.0};
  return true;
}

bool GetOuterKerbTaperOffsetGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point) {
  KerbGrip g;
  if (!point || !ResolveGrip(junction, arm, entrySide != 0, &g) || AdjustsWithFlare(g.owner, g.entry)) return false;
  sPoint p{}, n{};
  if (!AlongSource(junction, g, g.side->CurbTaperOffset, &p, &n)) return false;
  *point = sPoint{p.x + g.side->CurbOffset * n.x, p.y + g.side->CurbOffset * n.y, 0.0};
  return true;
}

bool GetOuterKerbTaperLengthGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point) {
  KerbGrip g;
  if (!point || !ResolveGrip(junction, arm, entrySide != 0, &g) || AdjustsWithFlare(g.owner, g.entry)) return false;
  sPoint p{}, n{};
  // The taper's end is measured from the line's start, so the offset and the length are added. The
  // grip is then moved out by the roundabout-end offset, which the kerb has from there on.
  const double d = JunctionArmSideValues::CurbTaperLength(g.side, junction) + g.side->CurbTaperOffset;
  if (!AlongSource(junction, g, d, &p, &n)) return false;
  const double m = KerbRoundaboutEndOffset(junction, arm, entrySide);
  *point = sPoint{p.x + m * n.x, p.y + m * n.y, 0.0};
  return true;
}

int32_t ProcessOuterKerbOffsetGrip(Junction* junction, JunctionArm* arm, sPoint* point) {
  if (!Finite(point)) return -1;
  KerbGrip g;
  if (!ResolveGrip(junction, arm, EntrySideOfPoint(junction, arm, point), &g)) return -1;
  const sPoint d0 = g.source->FirstVertex->Point;
  // Projects the dragged point onto the normal through the line's first vertex, so movement along
  // the road has no effect. With that vertex at (0,0) and normal (0,-1), the point (3,-2) gives 2
  // and D becomes (0,-2).
  const double along = (point->x - d0.x) * g.normal.x + (point->y - d0.y) * g.normal.y;
  sPoint D{d0.x + along * g.normal.x, d0.y + along * g.normal.y, 0.0};
  // BlendPoint marks the arm's side of the first vertex. A negative product with it means the grip
  // was dragged outwards; any other position gives offset 0 and puts the grip back on the line.
  const sPoint toBlend{arm->BlendPoint.x - d0.x, arm->BlendPoint.y - d0.y, 0.0};
  double c = 0.0;
  if (toBlend.x * (D.x - d0.x) + toBlend.y * (D.y - d0.y) < 0.0) {
    // Away from the arm: the offset, at most 10 m, where the grip then sits
    // 10 m out on the kerb's side.
    c = Distance2D(&D, &d0);
    const double limit = CorvaldCadEntity::_10m(junction);
    if (c > limit) {
      c = limit;
      D = sPoint{d0.x + c * g.normal.x, d0.y + c * g.normal.y, 0.0};
    }
  } else {
    D = d0;
  }
  g.side->CurbOffset = c;
  *point = D;
  LinearDimension(junction, d0, D, c);
  return 1;
}

int32_t ProcessOuterKerbTaperOffsetGrip(Junction* junction, JunctionArm* arm, sPoint* point) {
  if (!Finite(point)) return -1;
  KerbGrip g;
  if (!ResolveGrip(junction, arm, EntrySideOfPoint(junction, arm, point), &g) || AdjustsWithFlare(g.owner, g.entry))
    return -1;
  sPoint foot{};
  double station = 0.0;
  if (!StationOf(g.source, point, &foot, &station)) return -1;
  // The distance along the line is stored unchecked against the taper's length;
  // CalculateArmOuterKerbSide shortens or moves a taper that no longer fits.
  g.side->CurbTaperOffset = station;
  if (station == 0.0) foot = g.source->FirstVertex->Point;
  *point = foot;
  AlongDimension(junction, g.source, g.source->FirstVertex->Point, foot, station, 0.0, false);
  return 1;
}

int32_t ProcessOuterKerbTaperLengthGrip(Junction* junction, JunctionArm* arm, sPoint* point) {
  if (!Finite(point)) return -1;
  KerbGrip g;
  if (!ResolveGrip(junction, arm, EntrySideOfPoint(junction, arm, point), &g) || AdjustsWithFlare(g.owner, g.entry))
    return -1;
  sPoint foot{}, S{}, n{};
  double s = 0.0, startStation = 0.0;
  // The stored taper start is turned into a point and then back into a station, so that both ends
  // of the length are measured in the same way.
  if (!StationOf(g.source, point, &foot, &s) || !AlongSource(junction, g, g.side->CurbTaperOffset, &S, &n) ||
      !StationOf(g.source, &S, nullptr, &startStation))
    return -1;
  double length = s - startStation;
  if (length < 0.0) {
    // Before the taper start: a short taper from there.
    foot = S;
    length = 500.0 * Mm(junction);
  }
  const double h = std::fabs(g.side->CurbOffset - junction->CurbOffset);
  // A length of 6 m with 0.3 m between the two offsets stores a ratio of 20, shown as 6.00
  // (1:20.0). With equal offsets there is no ratio to derive and the old one stays.
  if (h > 0.0) g.side->CurbTaperLengthRatio = length / h;
  *point = foot;
  AlongDimension(junction, g.source, S, foot, length, g.side->CurbTaperLengthRatio, true);
  return 1;
}

// Reduces the handlers' results to 1 for a grip that was applied and -1 for anything else, an
// unknown kind included.
int32_t ProcessOuterKerbGrip(Junction* junction, JunctionArm* arm, int32_t kind, sPoint* point) {
  if (!junction || !arm || !point) return -1;
  switch (kind) {
    case kGripOuterKerbOffset: return ProcessOuterKerbOffsetGrip(junction, arm, point) == 1 ? 1 : -1;
    case kGripOuterKerbTaperOffset: return ProcessOuterKerbTaperOffsetGrip(junction, arm, point) == 1 ? 1 : -1;
    case kGripOuterKerbTaperLength: return ProcessOuterKerbTaperLengthGrip(junction, arm, point) == 1 ? 1 : -1;
    default: return -1;
  }
}
