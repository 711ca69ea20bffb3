// The sight-line calculators, one per visibility type: each turns a
// visibility standard and an arm into a record's subject, object, sight
// lines and clear area. Every one clears the record's failure message on
// entry and marks the extra flags before it builds; every test that can fail
// comes before the first line is made, so a failed record holds no lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "db/DB_JunctionRecords.h"
#include "drv/DRV_TransitionCurve.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_SightLinePaths.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace vf = visibility_failure;

namespace {

// The chord at which arcs of clear areas are sampled when the arm sets none.
constexpr double kDefaultArcChordMillimetres = 300;
// The bend window, in corridor slices, of every route through a junction:
// without it each slice would take the first slice's bend.
constexpr uint32_t kJunctionRouteBendWindow = 30;
// The reason a forward ring sight line leaves when it passes the kerb
// circle by.
constexpr int32_t kForwardViewMissesKerb = -1;

// The lengths and radii that the calculators share, read once from the junction. The four radii
// stay 0 for a junction that is not a roundabout, so only code that has checked for one may divide
// by them or draw with them.
struct Frame {
  double s = 1;      // length scale
  double sigma = 1;  // driving-side sign
  double R = 0;      // outside radius of the circulatory carriageway
  double K = 0;      // kerb circle
  double r = 0;      // central island
  double I = 0;      // inner edge of the circulatory carriageway
  sPoint centre{};
  double mm = 1;  // 1 mm
};

Frame FrameOf(const Junction* junction) {
  Frame f;
  f.s = CorvaldCadEntity::LengthScale(junction);
  // The sign turns every left or right choice below: bearings are advanced by sigma times an angle
  // in the direction of circulation, and taken back by the same product.
  f.sigma = junction->HostData.DrivingConvention == 2 ? -1 : 1;
  f.centre = junction->Location;
  f.mm = CorvaldCadEntity::_1mm(junction);
  if (const JunctionRoundabout* r = AsRoundabout(junction)) {
    f.R = JunctionRoundabout::OutsideETWRadius(junction);
    // The kerb circle is the outer edge moved by the curb offset, so K equals R when that offset
    // is 0.
    f.K = f.R + junction->CurbOffset;
    f.r = r->CentreIslandDiameter / 2;
    // The inner edge of the carriageway lies outside the island by the apron and the inside lane
    // offset. A diameter of 20, an apron of 2 and an offset of 0.5 give r = 10 and I = 12.5.
    f.I = f.r + r->ApronWidth + r->InsideLaneOffset;
  }
  return f;
}

// An arm is refused when it is null or when any one flag of the mask is set. The calculators then
// return false without setting a failure message, so the message stays 0.
bool Usable(const JunctionArm* arm) { return arm && !(arm->Flags & kSightLineArmMask); }
// Both tests are needed: the junction must convert to a roundabout and its type must also be the
// roundabout kind.
bool IsRoundabout(const Junction* junction) {
  return AsRoundabout(junction) && junction->Type == kJunctionKindRoundabout;
}

// Returning false lets a caller store the reason and leave in one statement.
bool Fail(CorvaldVisibility* record, int32_t message) {
  record->FailureMessage = message;
  return false;
}

// Clears the failure and marks the extra flags: the start of every
// calculator.
void Begin(CorvaldVisibility* record, int32_t extraFlags) {
  record->FailureMessage = 0;
  record->Flags |= extraFlags;
}

// The new item belongs to the caller until it is put in a list. Null comes back when the item
// cannot be made, and both AddSplay and AddArea then add nothing. Heights are all written as 0.
DwgEntityPLine* NewLine(const std::vector<sPoint>& points, bool closed) {
  DwgEntityPLine* item = CloneJunctionPolylineItem(nullptr);
  if (!item) return nullptr;
  for (const sPoint& p : points) sPLine::Add(&item->PLine, p.x, p.y, 0.0);
  item->PLine.Closed = closed ? 1 : 0;
  return item;
}

void AddSplay(CorvaldVisibility* record, const std::vector<sPoint>& points) {
  if (DwgEntityPLine* item = NewLine(points, false)) AddToLList(item, &record->SplayLineList);
}

// Only the points are copied, so the area line stays the caller's to drop. A standard with the
// no-area flag gets no area, and neither does an outline of fewer than three points, while the
// sight lines are still drawn.
void AddArea(CorvaldVisibility* record, const DesignStandard_Visibility* standard, const sPLine& area) {
  if (standard->Flags & kVisibilityStandardNoArea) return;
  std::vector<sPoint> points;
  for (const sPLineVertex* v = area.FirstVertex; v; v = v->Next) points.push_back(v->Point);
  if (points.size() < 3) return;
  if (DwgEntityPLine* item = NewLine(points, true)) AddToLList(item, &record->VisibilityAreaList);
}
void AddArea(CorvaldVisibility* record, const DesignStandard_Visibility* standard, const std::vector<sPoint>& points) {
  if (standard->Flags & kVisibilityStandardNoArea || points.size() < 3) return;
  if (DwgEntityPLine* item = NewLine(points, true)) AddToLList(item, &record->VisibilityAreaList);
}

void AddPoint(sPLine* line, const sPoint& p) { sPLine::Add(line, p.x, p.y, 0.0); }

// A null arm, or a chord setting of zero or less, falls back to the default chord, so the sampling
// step handed to Arc is not zero because of an unset arm.
double ArcChord(const Junction* junction, const JunctionArm* arm) {
  const double mm = arm && arm->VisibilityArcChord > 0 ? arm->VisibilityArcChord : kDefaultArcChordMillimetres;
  return JunctionMillimetresToDrawing(junction, mm);
}

// Samples the arc from start to end round the centre onto the polyline.
void Arc(sPLine* line, const sPoint& start, const sPoint& end, const sPoint& centre, double chord, double direction) {
  AppendArcVertices(&start, &end, &centre, chord, line, direction, false, 0, false, 0.0);
}

// The tangent point from the point to the circle that the driving side
// picks: the first for driving side 2, else the second (other: the reverse).
bool SideTangent(const Frame& f, double radius, const sPoint& from, bool other, sPoint* out) {
  sPoint first{}, second{};
  // On failure the output point is left as it was, so a caller must not use it unless it gave the
  // point a value of its own.
  if (!TangentPointsToCircle(&f.centre, radius, &from, &first, &second)) return false;
  // The comparison works as an exclusive or: sigma -1 with other false picks the first point, and
  // so does sigma 1 with other true. The remaining two cases pick the second.
  const bool pickFirst = (f.sigma < 0) != other;
  *out = pickFirst ? first : second;
  return true;
}

// Both neighbours are looked up with the same mask that Usable tests. In a junction with few arms
// the answer can be null or the arm itself, so callers check for both.
JunctionArm* NextArm(Junction* junction, JunctionArm* arm) { return GetNextArm(junction, arm, kSightLineArmMask); }
JunctionArm* PreviousArm(Junction* junction, JunctionArm* arm) {
  return GetPreviousArm(junction, arm, kSightLineArmMask);
}

double Chord300(const Frame& f) { return 300000.0 * f.s; }

}  // namespace

// ---------------------------------------------------------------------------
// Approach, crossing and ad hoc types

bool VisibilityFunctionNotAvailable(CorvaldVisibility* record, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                    int32_t extraFlags) {
  if (!record) return false;
  Begin(record, extraFlags);
  return Fail(record, vf::kNotAvailable);
}

// The object is placed first and the subject is then placed at the stopping distance D from it.
// The clear area follows the inner definition line between the two ends and is closed by the sight
// line.
bool CalculateApproachStoppingSightDistance(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                            Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  const double V = GetVisibilitySpeed(junction, arm, standard);
  if (!(V > 0)) return Fail(record, vf::kSpeed);
  const double D = GetVisibilityDistance(junction, arm, V, standard);
  if (!(D > 0)) return Fail(record, vf::kDistance);
  // An object placed by method 11 needs the arm's crossings, so their absence is reported as such
  // before any attempt to locate the object.
  if (standard->Object.LongitudalMethod == 11 && !(arm->Flags & kArmHasCrossings))
    return Fail(record, vf::kCrossingMissing);
  VisibilityEnds ends;
  if (!LocateVisibilityPoint(junction, arm, &standard->Object, standard->Object.LongitudalOffset * f.s,
                             &ends.ObjectPoint, &ends.ObjectDirection))
    return Fail(record, vf::kObjectNotLocated);
  // The object point found just above is handed in here, so the two calls cannot change places.
  // The distance given is D and not the subject rule's own longitudinal offset.
  if (!LocateVisibilityPoint(junction, arm, &standard->Subject, D, &ends.SubjectPoint, &ends.SubjectDirection, -1,
                             &ends.ObjectPoint))
    return Fail(record, vf::kSubjectNotLocated);
  // The direction that came with the object is replaced by the reverse of the subject's, so that
  // the two ends face each other: a subject at 90 degrees gives an object at -90.
  ends.ObjectDirection = ends.SubjectDirection - kPi;
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  sPLine inner;
  if (GetInnerDefinitionLine(junction, arm, 0, &inner) == 1) {
    SightPath line(&inner, 0);
    const size_t from = line.NearestVertex(ends.SubjectPoint);
    // With a positive lateral offset the area stops at the vertex nearest the object. Otherwise it
    // runs on to the last vertex of the inner line.
    const size_t to = standard->Object.LateralOffset > 0 ? line.NearestVertex(ends.ObjectPoint) : line.Size() - 1;
    std::vector<sPoint> area;
    // The vertices are taken in whichever order leads from the subject to the object. The downward
    // loop starts one above and decrements in its test, so an unsigned index does not wrap at 0:
    // from 5 to 3 it starts at 6 and takes 5, 4 and 3.
    if (from <= to)
      for (size_t i = from; i <= to; ++i) area.push_back(line.Points()[i]);
    else
      for (size_t i = from + 1; i-- > to;) area.push_back(line.Points()[i]);
    area.push_back(ends.ObjectPoint);
    area.push_back(ends.SubjectPoint);
    AddArea(record, standard, area);
  }
  // The drop stands outside the test so that the line is released whether or not an inner
  // definition line was obtained.
  sPLine::Drop(&inner);
  CompleteVisibility(record, standard, junction, arm, ends, V, D);
  return true;
}

// The view runs from this arm to both ends of the inner line of the exit crossing on the next arm.
// No speed or distance enters into it.
bool CalculateNextExitCrossingVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                         Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  JunctionArm* next = NextArm(junction, arm);
  // Getting the arm itself back means that there is no other arm to look at, which counts as a
  // missing next arm.
  if (!next || next == arm) return Fail(record, vf::kNextArmMissing);
  const sPLine& crossing = next->Exit.Crossing.InnerLine;
  // A crossing type on either side of the next arm is enough, but the exit's inner line must have
  // vertices because its first and last points are read below.
  if (!(next->Flags & kArmHasCrossings) || (next->Exit.Crossing.Type == 0 && next->Entry.Crossing.Type == 0) ||
      sPLine::IsEmpty(&crossing))
    return Fail(record, vf::kCrossingMissing);
  VisibilityEnds ends;
  LocateVisibilityPoint(junction, arm, &standard->Subject, standard->Subject.LongitudalOffset * f.s,
                        &ends.SubjectPoint, &ends.SubjectDirection);
  ends.ObjectPoint = crossing.FirstVertex->Point;
  // Symbol 3 keeps the direction that came with the subject's location. With other symbols the
  // subject is turned to face the first end of the crossing.
  if (standard->Subject.Symbol != 3) ends.SubjectDirection = Bearing(ends.SubjectPoint, ends.ObjectPoint);
  ends.ObjectDirection = ends.SubjectDirection;
  AddSplay(record, {ends.SubjectPoint, crossing.FirstVertex->Point});
  AddSplay(record, {ends.SubjectPoint, crossing.LastVertex->Point});
  // Zero stands for both speed and distance, since this type works out neither.
  CompleteVisibility(record, standard, junction, arm, ends, 0, 0);
  return true;
}

// A centre line is built for the approach, the middle of the crossing's outer line is projected
// onto it as the object, and the subject stands D further back along the same line.
bool CalculateApproachCrossingVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                         Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  const JunctionArmCrossing& entry = arm->Entry.Crossing;
  const JunctionArmCrossing& exit = arm->Exit.Crossing;
  // Only entry types 1 to 98 count as a crossing here; 0 and anything from 99 up are reported as
  // missing.
  if (!(arm->Flags & kArmHasCrossings) || entry.Type < 1 || entry.Type > 98) return Fail(record, vf::kCrossingMissing);
  const double V = GetVisibilitySpeed(junction, arm, standard);
  if (!(V > 0)) return Fail(record, vf::kSpeed);
  const double D = GetVisibilityDistance(junction, arm, V, standard);
  if (!(D > 0)) return Fail(record, vf::kDistance);
  if (sPLine::IsEmpty(&entry.OuterLine) || sPLine::IsEmpty(&entry.InnerLine)) return Fail(record, vf::kCrossingMissing);
  // The exit crossing is optional. It is used only when both of its lines have vertices, because
  // the sight line and the area below read their first points.
  const bool exitCrossing = exit.Type != 0 && !sPLine::IsEmpty(&exit.InnerLine) && !sPLine::IsEmpty(&exit.OuterLine);
  // The centre line of the approach, as the rule for the approach as a
  // whole builds it, neither extended nor reversed.
  const JunctionArmSideValues& side = arm->Entry;
  const sPLine* base = &side.CalculatedLines.InnerDefinitionLine;
  SightPath line;
  if (sPLine::IsALine(base)) {
    const double A = JunctionArm::EffectiveTotalApproachLanes(arm);
    // Half the distance from PointA to PointB, signed for the driving side, is the offset at the
    // entry itself. Further back, half the approach lanes' width is used: 2 lanes of 3.5 give 3.5,
    // while an A to B distance of 8 gives 4.
    const double half = f.sigma / 2 * PlanDistance(side.IntersectPoints.PointA, side.IntersectPoints.PointB);
    std::vector<sPlineVariableOffsetPoint> table;
    sPLineVertex* h1 = nullptr;
    double best = 1e300;
    // The vertex nearest PointH1 marks how far the approach width is held. The comparison is
    // strict, so of two equally near vertices the earlier one is taken.
    for (sPLineVertex* v = base->FirstVertex; v; v = v->Next)
      if (PlanDistance(v->Point, side.IntersectPoints.PointH1) < best) {
        best = PlanDistance(v->Point, side.IntersectPoints.PointH1);
        h1 = v;
      }
    sPLineVertex* atA = GetInnerDefinitionLineVertexAtPoint(junction, arm, &side);
    // The offset is the same from the first vertex to H1 and again from A to the last vertex, so
    // the change of width falls between H1 and A.
    std::vector<std::pair<sPLineVertex*, double>> entries = {{base->FirstVertex, f.sigma / 2 * A * side.RoadLaneWidth},
                                                             {h1, f.sigma / 2 * A * side.RoadLaneWidth},
                                                             {atA, half},
                                                             {base->LastVertex, half}};
    int32_t index = 0;
    std::vector<std::pair<int32_t, sPlineVariableOffsetPoint>> ordered;
    // Walking the line itself puts the table in vertex order whatever order the four entries have.
    // An entry whose vertex is null or not on this line drops out.
    for (sPLineVertex* v = base->FirstVertex; v; v = v->Next, ++index)
      for (const auto& [vertex, offset] : entries)
        if (vertex == v) {
          // Several entries can fall on one vertex, and the table holds one offset per vertex,
          // with the later entry winning. When H1 and A share a vertex, half the A to B distance
          // replaces the lane width value.
          if (!ordered.empty() && ordered.back().first == index)
            ordered.back().second.offset = offset;
          else
            ordered.push_back({index, sPlineVariableOffsetPoint{v, offset, 0.0, false}});
        }
    for (const auto& e : ordered) table.push_back(e.second);
    sPLine offset;
    // A variable offset needs at least two places to run between. If there are fewer, or the
    // offset fails, the path stays empty and the test below reports the failure.
    if (table.size() >= 2 &&
        CreateVariableOffsetsPline(&offset, base, table.data(), static_cast<int32_t>(table.size()), false, false))
      line = SightPath(&offset, Chord300(f));
    sPLine::Drop(&offset);
  }
  if (!line.Usable()) return Fail(record, vf::kObjectNotLocated);
  VisibilityEnds ends;
  const sPoint target = MidPoint(entry.OuterLine.FirstVertex->Point, entry.OuterLine.LastVertex->Point);
  // The object is not the middle of the crossing itself but the nearest point to it on the centre
  // line, and its distance along that line is the base for the subject.
  const double along = line.Nearest(target, &ends.ObjectPoint);
  double tangent = 0;
  // The subject is D back along the line and not in a straight line, so on a curved approach the
  // two are closer in plan than D. An object at 90 with D = 60 puts the subject at 30.
  ends.SubjectPoint = line.At(along - D, &tangent);
  ends.SubjectDirection = ends.ObjectDirection = tangent;
  const sPoint& entryInnerFirst = entry.InnerLine.FirstVertex->Point;
  const sPoint& entryInnerLast = entry.InnerLine.LastVertex->Point;
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  AddSplay(record, {ends.SubjectPoint, entryInnerLast});
  // With an exit crossing the third sight line reaches across to its first inner point, so that
  // the view covers both crossings. Without one it ends at the entry's own first point.
  AddSplay(record, {ends.SubjectPoint, exitCrossing ? exit.InnerLine.FirstVertex->Point : entryInnerFirst});
  // The outline goes from the subject across the inner line from last to first point, and then to
  // the outer side of the exit crossing or of the entry. NewLine closes it back to the subject.
  std::vector<sPoint> area = {ends.SubjectPoint, entryInnerLast, entryInnerFirst};
  if (exitCrossing) {
    area.push_back(exit.InnerLine.FirstVertex->Point);
    area.push_back(exit.OuterLine.FirstVertex->Point);
  } else {
    area.push_back(entry.OuterLine.FirstVertex->Point);
  }
  AddArea(record, standard, area);
  CompleteVisibility(record, standard, junction, arm, ends, V, D);
  return true;
}

// Speed and distance are worked out but not tested, so a zero in either does not fail the record.
// Once the arguments are accepted, this type always gives one sight line and no area.
bool CalculateAdhocVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard, Junction* junction,
                              JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  const double V = GetVisibilitySpeed(junction, arm, standard);
  const double D = GetVisibilityDistance(junction, arm, V, standard);
  VisibilityEnds ends;
  // Both ends start at the fallback place, so that a rule that places
  // nothing still leaves a defined point.
  const JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  ends.ObjectPoint = ends.SubjectPoint = MidPoint(ip.PointA, ip.PointB);
  // An object that cannot be located keeps the fallback point set above and gets direction 0,
  // instead of failing the record.
  if (!LocateVisibilityPoint(junction, arm, &standard->Object, standard->Object.LongitudalOffset * f.s,
                             &ends.ObjectPoint, &ends.ObjectDirection))
    ends.ObjectDirection = 0;
  LocateVisibilityPoint(junction, arm, &standard->Subject, standard->Subject.LongitudalOffset * f.s,
                        &ends.SubjectPoint, &ends.SubjectDirection);
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  CompleteVisibility(record, standard, junction, arm, ends, V, D, true);
  return true;
}

// ---------------------------------------------------------------------------
// Circulatory types

bool CalculateCirculatoryVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                    Junction* junction, JunctionArm*, int32_t extraFlags) {
  // The view belongs to the whole roundabout, so the arm is not looked at and null is passed on in
  // its place for speed, distance and completion.
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!IsRoundabout(junction)) return false;
  const Frame f = FrameOf(junction);
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  const double V = GetVisibilitySpeed(junction, nullptr, standard);
  if (!(V > 0)) return Fail(record, vf::kSpeed);
  double D = GetVisibilityDistance(junction, nullptr, V, standard);
  // Without a distance the view covers half the circumference of the kerb circle: K = 20 gives
  // about 62.8.
  if (!(D > 0)) D = kPi * f.K;
  const VisibilityLocationRule& rule = standard->Subject;
  // Clamping to the size of the width array keeps the lane sums inside it, and a negative lane
  // count becomes 0.
  const int32_t N = std::clamp(roundabout->CirculatoryLanes, 0, kCirculatoryLaneWidths);
  // Lanes are numbered from 1 at the inner edge, so the array index is one less. A lane outside
  // the range has width 0 and adds nothing to a sum.
  auto w = [&](int32_t lane) {
    return lane >= 1 && lane <= kCirculatoryLaneWidths ? roundabout->CirculatoryLaneWidths[lane - 1] : 0.0;
  };
  auto sum = [&](int32_t upTo) {
    double total = 0;
    for (int32_t k = 1; k <= upTo; ++k) total += w(k);
    return total;
  };
  const int32_t n = rule.PositionMethod == 20   ? N
                    : rule.PositionMethod == 21 ? 1
                    : rule.PositionMethod == 22 ? std::clamp(rule.LaneNumber, 1, std::max(N, 1))
                                                : 0;
  const double e = rule.LateralOffset * f.s;
  const int32_t laneNumber = std::clamp(rule.LaneNumber, 1, std::max(N, 1));
  double t = 0;
  // The radius t of the subject's circle. With I = 10, two lanes of 4 and e = 1, method 0 with
  // position 22 and lane 2 gives 10 + 4 + 2 = 16, method 2 in lane 1 gives 10 + 4 - 1 = 13, and
  // method 6 in lane 2 gives 10 + 4 + 1 = 15. With one lane or none, the edges of the carriageway
  // are used.
  switch (rule.LateralMethod) {
    case 0: t = rule.PositionMethod == 22 && N > 1 ? f.I + sum(n - 1) + w(n) / 2 : (f.R + f.I) / 2; break;
    case 2:
    case 5: t = N > 1 ? f.I + sum(laneNumber) - e : f.R - e; break;
    case 3: t = f.R - e; break;
    case 4: t = f.I + e; break;
    case 6: t = N > 1 ? f.I + sum(laneNumber - 1) + e : f.I + e; break;
    default: return Fail(record, vf::kConfiguration);
  }
  // The radius divides the distance below, so zero or less must be turned away first. A large
  // offset e can bring this about.
  if (!(t > 0)) return Fail(record, vf::kConfiguration);
  standard->Subject.LongitudalMethod = 12;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  // The angle base is divided by 1000 and cut to whole degrees before it becomes radians, so 90500
  // counts as 90 degrees.
  const double b = settings ? std::trunc(settings->AngleBase / 1000.0) * kDegreesToRadians : 0.0;
  // A record with a standard of its own gives the angle from that, while the radius above came
  // from the standard passed in.
  const DesignStandard_Visibility* angleSource = record->OwnStandard ? record->OwnStandard : standard;
  const double L = angleSource->Subject.LongitudalOffset;
  // The longitudinal offset is an angle in degrees here, not a length. With a base of 0 and a
  // scaled offset of 30, the bearing is 90 - 30 = 60 degrees.
  const double beta = b + kHalfPi - f.s * L * kPi / 180;
  VisibilityEnds ends;
  ends.SubjectPoint = PolarPoint(f.centre, beta, t);
  // A quarter turn from the radius gives the tangent in the direction of circulation. Symbol 3
  // turns it back by the angle that a fixed arc length takes up at radius t, so the correction
  // grows as the circle gets smaller.
  double delta = beta + f.sigma * kHalfPi;
  if (rule.Symbol == 3) delta -= f.s * 5000000.0 / t * f.sigma;
  sPoint outer1, outer2, inner1, inner2;
  bool islandMet = false;
  std::vector<sPoint> sight;
  // An arc of a full turn or more has no chord to draw the area from. For t = 20 and D = 130 the
  // angle is 6.5, above 6.283, so the ring case applies.
  if (D / t >= kTwoPi) {
    // The whole circle must stay clear: the ring itself is the area, and the
    // object stands where the subject does. The second ends stand 0.0005 rad
    // back against the way the arcs are drawn, so that on either driving side
    // the arcs go the long way round.
    const double gamma = Bearing(f.centre, ends.SubjectPoint);
    const double behind = gamma - f.sigma * 0.0005;
    outer1 = PolarPoint(f.centre, gamma, f.R);
    outer2 = PolarPoint(f.centre, behind, f.R);
    inner1 = PolarPoint(f.centre, gamma, f.I);
    inner2 = PolarPoint(f.centre, behind, f.I);
    islandMet = true;
    ends.ObjectPoint = ends.SubjectPoint;
  } else {
    // The object is on the same circle, D further round: t = 20 and D = 10 put it 0.5 radians
    // ahead.
    ends.ObjectPoint = PolarPoint(f.centre, beta + f.sigma * D / t, t);
    if (rule.Symbol == 2) delta = Bearing(ends.SubjectPoint, ends.ObjectPoint);
    const double along = Bearing(ends.SubjectPoint, ends.ObjectPoint);
    // The chord is carried on at both ends by the diameter of the outer circle. From a point
    // inside that circle no crossing lies further away, so both crossings fall on the extended
    // line.
    const sPoint a = PolarPoint(ends.SubjectPoint, along + kPi, 2 * f.R);
    const sPoint z = PolarPoint(ends.ObjectPoint, along, 2 * f.R);
    double p[2];
    if (LineCircleParameters(a, z, f.centre, f.R, p) != 2) return Fail(record, vf::kIntersectionMissing);
    outer1 = InterpolatePoint(&a, &z, p[0]);
    outer2 = InterpolatePoint(&a, &z, p[1]);
    double q[2];
    // The island only shapes the area when the line cuts it. A line that passes it by leaves the
    // area as the outer arc closed by its straight chord.
    if (LineCircleParameters(a, z, f.centre, f.r, q) == 2) {
      islandMet = true;
      inner1 = InterpolatePoint(&a, &z, q[0]);
      inner2 = InterpolatePoint(&a, &z, q[1]);
    }
  }
  // The sight line runs on past the object to the outer edge, in one polyline of three points.
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint, outer2});
  sPLine area;
  // The outline follows the outer edge one way and the inner arc back the other way, which is why
  // the second arc starts at inner2 and has the opposite sign. Swapping either would make the
  // outline cross itself.
  Arc(&area, outer1, outer2, f.centre, Chord300(f), -f.sigma);
  if (islandMet) Arc(&area, inner2, inner1, f.centre, Chord300(f), f.sigma);
  AddArea(record, standard, area);
  sPLine::Drop(&area);
  ends.SubjectDirection = ends.ObjectDirection = delta;
  CompleteVisibility(record, standard, junction, nullptr, ends, V, D);
  return true;
}

namespace {

// What types 4 and 5 share: speed, distance, the object circle, the subject
// and the tangent point on the object circle.
struct CirculatoryStart {
  double V = 0, D = 0, h = 0;
  sPoint subject{}, tangent{}, firstTangent{};
  double subjectDirection = 0;
};

bool StartCirculatory(CorvaldVisibility* record, DesignStandard_Visibility* standard, Junction* junction,
                      JunctionArm* arm, const Frame& f, CirculatoryStart* out) {
  out->V = GetVisibilitySpeed(junction, arm, standard);
  if (!(out->V > 0)) return Fail(record, vf::kSpeed);
  out->D = GetVisibilityDistance(junction, arm, out->V, standard);
  if (!(out->D > 0)) out->D = kPi * f.K;
  sPoint onCircle{};
  double ignored = 0;
  // No radius, or the centre (radius 0), places no object: the centre has no
  // tangent.
  if (!GetCirculatoryVisibilityRadius(junction, &standard->Object, &onCircle, &ignored))
    return Fail(record, vf::kObjectNotLocated);
  // An object placed beyond the outer edge is brought in to it, so h is at most R.
  out->h = std::min(f.R, PlanDistance(f.centre, onCircle));
  LocateVisibilityPoint(junction, arm, &standard->Subject, standard->Subject.LongitudalOffset * f.s, &out->subject,
                        &out->subjectDirection);
  sPoint second{};
  // A subject inside the object circle has no tangent to it, and the type then fails as if the
  // object had not been located.
  if (!TangentPointsToCircle(&f.centre, out->h, &out->subject, &out->firstTangent, &second))
    return Fail(record, vf::kObjectNotLocated);
  // The tangent point used for the view depends on the driving side, while firstTangent keeps the
  // first of the two for either side.
  out->tangent = f.sigma < 0 ? out->firstTangent : second;
  return true;
}

}  // namespace

// The sight line is the line from the subject that cuts a chord of angle D / h out of the object
// circle. It is found as the tangent to a smaller circle, and the area is then what lies between
// it, the kerb and the island.
bool CalculateForwardCirculatoryVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                           Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!IsRoundabout(junction) || !Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  CirculatoryStart c;
  if (!StartCirculatory(record, standard, junction, arm, f, &c)) return false;
  // The arc length D becomes an angle on the object circle, held to one full turn so that a long
  // distance does not wrap round and shorten the view.
  const double alpha = std::min(c.D / c.h, kTwoPi);
  // A chord spanning alpha passes the centre at h times the cosine of half of alpha. For h = 20
  // and alpha = 60 degrees that is 20 * cos 30 = 17.32, and at 180 degrees it is 0.
  const double rho = std::fabs(std::cos(alpha / 2)) * c.h;
  // Below 1 mm the inner circle is its centre: the limit of the
  // construction as the chord's angle reaches half a turn.
  sPoint aim = f.centre;
  // Once alpha reaches half a turn the chord passes on the far side of the centre, so the other
  // tangent is the right one. The absolute value in rho has lost that sign, and the last argument
  // of SideTangent puts it back.
  if (rho >= f.mm && !SideTangent(f, rho, c.subject, alpha >= kPi, &aim)) return Fail(record, vf::kObjectNotLocated);
  const double along = Bearing(c.subject, aim);
  // No point of the kerb circle is further from the subject than its distance to the centre plus
  // K. Twice that takes the line past the circle.
  const sPoint far = PolarPoint(c.subject, along, 2 * (PlanDistance(c.subject, f.centre) + f.K));
  double k[2];
  // This miss has no message of its own: the reason left is -1, which names
  // none but still marks the record as failed.
  if (LineCircleParameters(c.subject, far, f.centre, f.K, k) != 2) return Fail(record, kForwardViewMissesKerb);
  const sPoint k1 = InterpolatePoint(&c.subject, &far, k[0]);
  const sPoint k2 = InterpolatePoint(&c.subject, &far, k[1]);
  sPoint kerbTangent{};
  // This tangent exists only for a subject that is not inside the kerb circle. It is worked out
  // before the first sight line is added, so that a failure leaves the record without lines.
  if (!SideTangent(f, f.K, c.subject, false, &kerbTangent)) return Fail(record, vf::kIntersectionMissing);
  double q[2];
  const bool islandMet = LineCircleParameters(c.subject, far, f.centre, f.r, q) == 2;
  VisibilityEnds ends;
  ends.SubjectPoint = c.subject;
  ends.ObjectPoint = c.tangent;
  ends.SubjectDirection =
      standard->Subject.Symbol != 3 ? Bearing(c.subject, c.tangent) : c.subjectDirection;
  ends.ObjectDirection = Bearing(c.tangent, c.subject);
  AddSplay(record, {c.subject, c.tangent});
  AddSplay(record, {c.subject, kerbTangent});
  AddSplay(record, {c.subject, k2});
  sPLine area;
  const double chord = ArcChord(junction, arm);
  // The area runs along the kerb from k1 to k2, and when the line cuts the island it comes back
  // along the island from i2 to i1.
  Arc(&area, k1, k2, f.centre, chord, -f.sigma);
  if (islandMet) {
    const sPoint i1 = InterpolatePoint(&c.subject, &far, q[0]);
    const sPoint i2 = InterpolatePoint(&c.subject, &far, q[1]);
    Arc(&area, i2, i1, f.centre, chord, f.sigma);
  } else if (alpha > kPi) {
    const sPoint mid = MidPoint(k1, k2);
    const double bearing = Bearing(f.centre, mid);
    AddPoint(&area, mid);
    // The two ends stand 0.0001 radians apart, one on each side of the bearing of mid. The outline
    // goes in from mid and comes back to mid, so the way in and the way out nearly coincide.
    Arc(&area, PolarPoint(f.centre, bearing - 0.00005, f.r), PolarPoint(f.centre, bearing + 0.00005, f.r), f.centre,
        chord, 0);
    AddPoint(&area, mid);
  }
  AddArea(record, standard, area);
  sPLine::Drop(&area);
  CompleteVisibility(record, standard, junction, arm, ends, c.V, c.D);
  return true;
}

// A ray is sent from the subject across the ring. Where it first meets the object circle, the
// distance D is laid off against the circulation to find the object, and the area is bounded by
// that bearing and the ray.
bool CalculateBackwardCirculatoryVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                            Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!IsRoundabout(junction) || !Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  CirculatoryStart c;
  if (!StartCirculatory(record, standard, junction, arm, f, &c)) return false;
  // Method 10 with no positive offset looks along the entry's centre line tangent. In the other
  // cases the ray points at the tangent point on the object circle.
  const double sight = standard->Subject.LongitudalMethod == 10 && standard->Subject.LongitudalOffset <= 0
                           ? arm->Entry.IntersectPoints.CentreLineTangent
                           : Bearing(c.subject, c.tangent);
  const sPoint rayEnd = PolarPoint(c.subject, sight, 200 * f.R);
  double p[2];
  const int32_t met = LineCircleParameters(c.subject, rayEnd, f.centre, f.R, p);
  double tu = -1;
  // The smallest parameter that is not negative is the first crossing ahead of the subject.
  // Crossings behind it are passed over, and the order in which they are returned does not matter.
  for (int32_t i = 0; i < met; ++i)
    if (p[i] >= 0 && (tu < 0 || p[i] < tu)) tu = p[i];
  if (tu < 0) {
    // A view towards a tangent point of the outer edge itself only touches
    // the edge, and rounding can lose that single point: a ray that passes
    // within 1 mm of the edge touches it where it passes closest.
    const double dx = rayEnd.x - c.subject.x, dy = rayEnd.y - c.subject.y;
    // The projection of the centre onto the ray, as a fraction of the ray's length: a centre 30
    // ahead on a ray of 4000 gives 0.0075.
    const double closest =
        ((f.centre.x - c.subject.x) * dx + (f.centre.y - c.subject.y) * dy) / (dx * dx + dy * dy);
    if (closest >= 0 && closest <= 1 &&
        std::fabs(PlanDistance(InterpolatePoint(&c.subject, &rayEnd, closest), f.centre) - f.R) <= f.mm)
      tu = closest;
  }
  if (tu < 0) return Fail(record, vf::kIntersectionMissing);
  const sPoint u = InterpolatePoint(&c.subject, &rayEnd, tu);
  sPoint q{};
  double island[2];
  const int32_t islandMet = LineCircleParameters(c.subject, rayEnd, f.centre, f.r, island);
  double tq = -1;
  for (int32_t i = 0; i < islandMet; ++i)
    if (island[i] >= 0 && (tq < 0 || island[i] < tq)) tq = island[i];
  // When the ray reaches the island, the view ends at that point. When it misses, the tangent to
  // the island takes its place, so q lies on the island circle in both cases.
  if (tq >= 0)
    q = InterpolatePoint(&c.subject, &rayEnd, tq);
  else if (!SideTangent(f, f.r, c.subject, false, &q))
    return Fail(record, vf::kIntersectionMissing);
  // The search for the object circle runs along the line from u to q and not along the ray, since
  // q may be a tangent point off the ray.
  double hp[2];
  const int32_t onObjectCircle = LineCircleParameters(u, q, f.centre, c.h, hp);
  // u itself lies on the object circle when that circle is the outer edge:
  // a crossing within 1 mm behind u is u.
  const double behind = PlanDistance(u, q) > 0 ? f.mm / PlanDistance(u, q) : 0;
  double th = -1;
  for (int32_t i = 0; i < onObjectCircle; ++i)
    if (hp[i] >= -behind && (th < 0 || hp[i] < th)) th = std::max(hp[i], 0.0);
  if (th < 0) return Fail(record, vf::kIntersectionMissing);
  const sPoint first = InterpolatePoint(&u, &q, th);
  const double turned = std::min(c.D / c.h, kTwoPi);
  // The angle is taken off with the driving-side sign, so the object lies upstream, where traffic
  // comes from. The circulatory type adds the same kind of angle to look ahead.
  const double phi = Bearing(f.centre, first) - f.sigma * turned;
  VisibilityEnds ends;
  ends.SubjectPoint = c.subject;
  ends.ObjectPoint = PolarPoint(f.centre, phi, c.h);
  const sPoint atKerb = PolarPoint(f.centre, phi, f.K);
  const sPoint atIsland = PolarPoint(f.centre, phi, f.r);
  sPoint otherTangent{};
  // The reversed choice gives the tangent to the outer edge on the side away from the one that the
  // driving side picks.
  if (!SideTangent(f, f.R, c.subject, true, &otherTangent)) return Fail(record, vf::kIntersectionMissing);
  ends.SubjectDirection =
      standard->Subject.Symbol != 3 ? Bearing(c.subject, ends.ObjectPoint) : c.subjectDirection;
  const int32_t objectSymbol = standard->Object.Symbol;
  // Symbol 2 turns the object to face the subject, and symbol 3 sets it along the circle at its
  // own bearing.
  ends.ObjectDirection = objectSymbol == 2   ? Bearing(ends.ObjectPoint, c.subject)
                         : objectSymbol == 3 ? f.sigma * kHalfPi + phi
                                             : Bearing(c.firstTangent, c.subject);
  AddSplay(record, {c.subject, q});
  AddSplay(record, {c.subject, atIsland});
  AddSplay(record, {c.subject, otherTangent});
  sPLine area;
  const double chord = ArcChord(junction, arm);
  // The outline follows the outer side from u to the object's bearing, steps in to the island
  // there and returns to q. The two arcs need opposite signs to form one loop.
  Arc(&area, u, atKerb, f.centre, chord, f.sigma);
  Arc(&area, atIsland, q, f.centre, chord, -f.sigma);
  AddArea(record, standard, area);
  sPLine::Drop(&area);
  CompleteVisibility(record, standard, junction, arm, ends, c.V, c.D);
  return true;
}

// ---------------------------------------------------------------------------
// Previous-arm types

namespace {

bool PathInUse(const JunctionArmFastestLineMinRadius& record) { return sPLine::IsALine(&record.Path); }

// The fastest-line record that a head-up display path was taken from: the
// one through the path's point.
const JunctionArmFastestLineMinRadius* RecordBehindPath(const Junction* junction, const JunctionArm* arm,
                                                        int32_t n) {
  const JunctionArmPathRadius& path = arm->HUDValues.Paths[n];
  if (!path.Active) return nullptr;
  const double tolerance = CorvaldCadEntity::_1mm(junction);
  const JunctionArmFastestLineMinRadius* best = nullptr;
  // The search starts from 1 mm, so a record further from the point is not accepted and null can
  // come back. Among records at the same distance the last one wins.
  double bestDistance = tolerance;
  for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
    if (!PathInUse(record)) continue;
    sPoint on;
    SightPath line(&record.Path, 0);
    line.Nearest(path.Point, &on);
    const double d = PlanDistance(on, path.Point);
    if (d <= bestDistance) {
      bestDistance = d;
      best = &record;
    }
  }
  return best;
}

const JunctionArmFastestLineMinRadius* ChosenPath(const Junction* junction, JunctionArm* arm, bool preferHud) {
  // Path 2 is tried before path 4, and a path that is not active or has no matching record gives
  // way to the next. The general lookup comes last and may return null too.
  if (preferHud) {
    if (const auto* record = RecordBehindPath(junction, arm, 2)) return record;
    if (const auto* record = RecordBehindPath(junction, arm, 4)) return record;
  }
  return GetArmFastestPathRecord(junction, arm);
}

// The piece of the path from one distance to the other, the ends at the
// nearest vertices.
std::vector<sPoint> PathPiece(const SightPath& path, double from, double to) {
  std::vector<sPoint> piece;
  if (!path.Usable()) return piece;
  // The distances become vertex indices, so the piece can start or end a little before or after
  // what was asked, by up to about half a chord.
  const size_t a = path.NearestVertex(path.At(from)), b = path.NearestVertex(path.At(to));
  // The piece runs in the path's own order even when the distances are given the wrong way round:
  // nearest vertices 7 and 3 give 3 to 7, both included.
  for (size_t i = std::min(a, b); i <= std::max(a, b); ++i) piece.push_back(path.Points()[i]);
  return piece;
}

// Both fastest-line types work on the path of this arm, a, and that of the previous arm, b. The
// full type sets the object back by D from where they cross, while the minimum type sets both ends
// back from their yield lines and measures the distance.
bool BackwardFastestLine(CorvaldVisibility* record, DesignStandard_Visibility* standard, Junction* junction,
                         JunctionArm* arm, int32_t extraFlags, bool minimum) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  JunctionArm* previous = PreviousArm(junction, arm);
  if (!previous || previous == arm) return Fail(record, vf::kPreviousArmMissing);
  const JunctionArmFastestLineMinRadius* own = ChosenPath(junction, arm, !minimum);
  const JunctionArmFastestLineMinRadius* theirs = ChosenPath(junction, previous, !minimum);
  if (!own || !theirs) return Fail(record, vf::kFastestLinesMissing);
  const double chord = Chord300(f);
  const SightPath a(&own->Path, chord), b(&theirs->Path, chord);
  double xAlongA = 0;
  sPoint X{};
  // The crossing is searched for along a, so its distance along b has to be found separately from
  // the point X. The minimum type can go on without a crossing, in which case both distances stay
  // 0 and are not used.
  const bool crossed = a.FirstCrossing(b, &xAlongA, &X);
  const double xAlongB = crossed ? b.Nearest(X) : 0;
  // The speed comes from the previous arm's fastest-line record and not from GetVisibilitySpeed,
  // because it is the vehicle on that path that has to be seen.
  const double V = theirs->MaxSpeedAtMinRadius * 1000000.0;
  VisibilityEnds ends;
  double D = 0;
  double subjectAlong = 0, objectAlong = 0;
  if (!minimum) {
    if (!crossed) return Fail(record, vf::kIntersectionMissing);
    D = GetVisibilityDistance(junction, previous, V, standard);
    const SightPath yield(&arm->Entry.CalculatedLines.YieldLine, chord);
    double y = 0;
    if (!yield.Usable() || !a.FirstCrossing(yield, &y, nullptr)) return Fail(record, vf::kIntersectionMissing);
    // Distances grow along the path, so a subtraction moves back from the yield line: a crossing
    // at 50 with an offset of 15 puts the subject at 35.
    subjectAlong = y - standard->Subject.LongitudalOffset * f.s;
    // The object is D before the conflict point on its own path. With X at 40 along b and D = 30,
    // it stands at 10.
    objectAlong = xAlongB - D;
  } else {
    const SightPath yield1(&arm->Entry.CalculatedLines.YieldLine, chord);
    const SightPath yield2(&previous->Entry.CalculatedLines.YieldLine, chord);
    double y1 = 0, y2 = 0;
    if (!yield1.Usable() || !yield2.Usable() || !a.FirstCrossing(yield1, &y1, nullptr) ||
        !b.FirstCrossing(yield2, &y2, nullptr))
      return Fail(record, vf::kIntersectionMissing);
    subjectAlong = y1 - standard->Subject.LongitudalOffset * f.s;
    objectAlong = y2 - standard->Object.LongitudalOffset * f.s;
  }
  ends.SubjectPoint = a.At(subjectAlong);
  ends.ObjectPoint = b.At(objectAlong);
  // In the minimum type the distance is a result and not an input: the straight line between the
  // two ends.
  if (minimum) D = PlanDistance(ends.SubjectPoint, ends.ObjectPoint);
  ends.SubjectDirection = standard->Subject.Symbol == 3 ? PathDirectionAhead(&own->Path, f.s, &ends.SubjectPoint)
                                                        : Bearing(ends.SubjectPoint, ends.ObjectPoint);
  ends.ObjectDirection = standard->Object.Symbol == 3 ? PathDirectionAhead(&theirs->Path, f.s, &ends.ObjectPoint)
                                                      : Bearing(ends.ObjectPoint, ends.SubjectPoint);
  // With a crossing the sight line is a triangle that returns to the subject, drawn as an open
  // polyline with its first point repeated.
  if (crossed)
    AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint, X, ends.SubjectPoint});
  else
    AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  const double twelve = 12000000.0 * f.s;
  if (!minimum) {
    // Each path is shown from a fixed length before its end point to the same length past the
    // crossing, so the drawing makes the conflict visible.
    AddSplay(record, PathPiece(a, subjectAlong - twelve, xAlongA + twelve));
    AddSplay(record, PathPiece(b, objectAlong - twelve, xAlongB + twelve));
  } else if (crossed) {
    AddSplay(record, PathPiece(a, xAlongA, a.Length()));
    AddSplay(record, PathPiece(b, xAlongB, b.Length()));
  }
  // Without a crossing there is no third corner, and so no area.
  if (crossed) AddArea(record, standard, std::vector<sPoint>{ends.SubjectPoint, ends.ObjectPoint, X});
  CompleteVisibility(record, standard, junction, arm, ends, V, D);
  return true;
}

// The angle from the arm to the previous arm against the driving direction
// is more than 135 degrees.
bool AngleTooLarge(const Frame& f, const JunctionArm* arm, const JunctionArm* previous) {
  // The difference runs from the previous arm to this one. For a positive sigma it is taken from a
  // full turn, so one limit serves both driving sides. With sigma -1 and arms at 90 and 0 degrees
  // the angle is 90, which is accepted.
  double angle = NormalisedAngle(arm->ArmAngle - previous->ArmAngle);
  if (f.sigma > 0) angle = NormalisedAngle(kTwoPi - angle);
  return std::fabs(angle) > 2.356194490192345;
}

// A vehicle-path request that frees what it holds on every way out.
struct PathRequest {
  // InitJunctionPathData stores the address of path inside data, so the two must live and end
  // together.
  JunctionPathData data;
  sPLine path;
  PathRequest() = default;
  // A copy would point at the line of the object it was copied from, and both destructors would
  // release the same data.
  PathRequest(const PathRequest&) = delete;
  PathRequest& operator=(const PathRequest&) = delete;
  ~PathRequest() {
    // The request is released first, while the line it points to still exists.
    ReleaseJunctionPathData(&data);
    sPLine::Drop(&path);
  }
};

}  // namespace

// The whole request is overwritten without releasing what it held, so it must be new or already
// released. The output line is borrowed by address and must outlive the request's use.
void InitJunctionPathData(JunctionPathData* request, Junction* junction, sPLine* output) {
  if (!request) return;
  *request = JunctionPathData{};
  request->Corridor.BendWindow = kJunctionRouteBendWindow;
  request->Roundabout = AsRoundabout(junction);
  if (junction) request->Corridor.Header = &junction->HostData;
  request->Corridor.CentreLine = output;
}

void ReleaseJunctionPathData(JunctionPathData* request) {
  if (request) ResetVehiclePathData(&request->Corridor);
}

bool CalculateBackwardFastestLineVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                            Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  return BackwardFastestLine(record, standard, junction, arm, extraFlags, false);
}

bool CalculateMinimumBackwardFastestLineVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                                   Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  return BackwardFastestLine(record, standard, junction, arm, extraFlags, true);
}

// Two vehicle paths are built: one from the previous arm to the next, and one from this arm to the
// previous. The sight ray from the second through its yield line meets the first, and the object
// stands D back from there.
bool CalculatePreviousEntryVisibility(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                      Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!IsRoundabout(junction) || !Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  JunctionArm* previous = PreviousArm(junction, arm);
  if (!previous || previous == arm) return Fail(record, vf::kPreviousArmMissing);
  JunctionArm* next = NextArm(junction, arm);
  if (!next || next == arm) return Fail(record, vf::kNextArmMissing);
  // The check comes before the vehicle paths are calculated, so a pair of arms too far apart costs
  // no path calculation.
  if (AngleTooLarge(f, arm, previous)) return Fail(record, vf::kAngleTooLarge);
  const double V = GetVisibilitySpeed(junction, previous, standard);
  if (!(V > 0)) return Fail(record, vf::kSpeed);
  double D = GetVisibilityDistance(junction, previous, V, standard);
  if (!(D > 0)) D = kPi * f.K;
  VisibilityEnds ends;
  LocateVisibilityPoint(junction, arm, &standard->Subject, standard->Subject.LongitudalOffset * f.s,
                        &ends.SubjectPoint, &ends.SubjectDirection);
  const int32_t lane = standard->Subject.LaneNumber;
  // One lane number serves two arms, so it is clamped to the lanes each has: lane 3 with 2 entry
  // lanes gives g = 2. The requests count from 0, which is why 1 is taken off below.
  const int32_t g = std::clamp(lane, 1, JunctionArm::EffectiveTotalEntryLanes(previous, false));
  const int32_t l = std::clamp(lane, 1, JunctionArm::EffectiveTotalExitLanes(next, junction, false));
  PathRequest p1, p2;
  InitJunctionPathData(&p1.data, junction, &p1.path);
  p1.data.EntryArm = previous->ArmIndex;
  p1.data.EntryLane = g - 1;
  p1.data.ExitArm = next->ArmIndex;
  p1.data.ExitLane = l - 1;
  p1.data.Corridor.Options |= 1;
  InitJunctionPathData(&p2.data, junction, &p2.path);
  p2.data.EntryArm = arm->ArmIndex;
  p2.data.EntryLane = g - 1;
  p2.data.ExitArm = previous->ArmIndex;
  p2.data.ExitLane = g - 1;
  p2.data.Corridor.Options |= 1;
  // An early return is enough here, because the destructors of p1 and p2 free whatever either
  // calculation left.
  if (JunctionCalculateVehiclePath(&p1.data) != 1 || JunctionCalculateVehiclePath(&p2.data) != 1)
    return Fail(record, vf::kVehiclePathFailed);
  const double chord = Chord300(f);
  const SightPath path1(&p1.path, chord), path2(&p2.path, chord);
  if (!path1.Usable() || !path2.Usable()) return Fail(record, vf::kVehiclePathFailed);
  // The located subject is moved to the nearest point of its own vehicle path, and the ray and the
  // area below start from the moved point.
  const double subjectAlong = path2.Nearest(ends.SubjectPoint, &ends.SubjectPoint);
  ends.SubjectDirection = standard->Subject.Symbol == 3 ? PathDirectionAhead(&p2.path, f.s, &ends.SubjectPoint)
                                                        : path2.TangentAt(subjectAlong);
  const SightPath yield(&arm->Entry.CalculatedLines.YieldLine, chord);
  sPoint Y{};
  if (!yield.Usable() || !path2.FirstCrossing(yield, nullptr, &Y)) return Fail(record, vf::kIntersectionMissing);
  // The ray starts at the subject and is aimed at Y, then carried on to 20 times the outside
  // radius so that it reaches across the roundabout.
  const double towards = Bearing(ends.SubjectPoint, Y);
  const sPoint rayEnd = PolarPoint(ends.SubjectPoint, towards, 20 * f.R);
  sPoint Q{};
  double t[2];
  const int32_t met = LineCircleParameters(ends.SubjectPoint, rayEnd, f.centre, f.I, t);
  bool haveQ = false;
  double bestToY = 0;
  // Of the ray's crossings with the inner edge of the carriageway, the one closest to Y is kept. A
  // ray that misses the circle falls back to a tangent drawn from Y.
  for (int32_t i = 0; i < met; ++i) {
    if (t[i] < 0 || t[i] > 1) continue;
    const sPoint candidate = InterpolatePoint(&ends.SubjectPoint, &rayEnd, t[i]);
    if (!haveQ || PlanDistance(candidate, Y) < bestToY) {
      Q = candidate;
      bestToY = PlanDistance(candidate, Y);
      haveQ = true;
    }
  }
  if (!haveQ && !SideTangent(f, f.I, Y, false, &Q)) return Fail(record, vf::kIntersectionMissing);
  double zAlong = 0;
  // The ray, and not the short sight line, is tested against path1, so the conflict point may lie
  // beyond Y.
  if (!path1.FirstSegmentCrossing(ends.SubjectPoint, rayEnd, &zAlong, nullptr))
    return Fail(record, vf::kIntersectionMissing);
  // D is measured back along path1 from the conflict point: a crossing at 80 with D = 50 puts the
  // object at 30. The direction is that of the path at that point.
  ends.ObjectPoint = path1.At(zAlong - D, &ends.ObjectDirection);
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  AddSplay(record, {ends.SubjectPoint, Q});
  // The clear area along the previous arm's inner definition line, carried
  // back beyond its start.
  SightPath inner(&previous->Entry.CalculatedLines.InnerDefinitionLine, chord);
  std::vector<sPoint> area;
  if (inner.Usable()) {
    std::vector<sPoint> points = inner.Points();
    // The added first point continues the first segment backwards by 4 R, so an object further
    // back than the inner line reaches still has a vertex to match. Reading points[1] relies on a
    // usable path having at least two vertices.
    points.insert(points.begin(), PolarPoint(points[0], Bearing(points[1], points[0]), 4 * f.R));
    // The extended path is built from the same points in the same order, because the vertex
    // numbers found in it are used below to index points.
    SightPath extended;
    for (const sPoint& p : points) extended.Append(p);
    const size_t from = extended.NearestVertex(ends.ObjectPoint);
    const size_t to = extended.NearestVertex(previous->Entry.IntersectPoints.PointA);
    if (from <= to)
      for (size_t i = from; i <= to; ++i) area.push_back(points[i]);
    else
      for (size_t i = from + 1; i-- > to;) area.push_back(points[i]);
  }
  area.push_back(Q);
  area.push_back(ends.SubjectPoint);
  // The area is closed along the marking on the outer side of lane g. The last lane has no such
  // marking and uses the outer definition line, as does a lane number beyond the array.
  const int32_t entryLanes = JunctionArm::EffectiveTotalEntryLanes(previous, false);
  const sPLine* laneLine = g < entryLanes && g <= kArmLanes
                               ? &previous->Entry.CalculatedLines.Lanes[g - 1].LaneMarkingLine
                               : &previous->Entry.CalculatedLines.OuterDefinitionLine;
  sPoint onLane{}, onInner{};
  SightPath(laneLine, chord).Nearest(ends.ObjectPoint, &onLane);
  inner.Nearest(ends.ObjectPoint, &onInner);
  area.push_back(onLane);
  area.push_back(onInner);
  AddArea(record, standard, area);
  CompleteVisibility(record, standard, junction, arm, ends, V, D);
  return true;
}

// Here D is a straight-line distance: the object is where a circle of radius D round the subject
// meets the previous arm's outer line moved by the object's lateral offset.
bool CalculatePreviousEntryLineOfSight(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                       Junction* junction, JunctionArm* arm, int32_t extraFlags) {
  if (!record || !standard || !junction) return false;
  Begin(record, extraFlags);
  if (!Usable(arm)) return false;
  const Frame f = FrameOf(junction);
  JunctionArm* previous = PreviousArm(junction, arm);
  if (!previous) return Fail(record, vf::kPreviousArmMissing);
  // A junction that gives back the arm itself has its own message here, where the other
  // previous-arm types report a missing arm.
  if (previous == arm) return Fail(record, vf::kSameArm);
  if (AngleTooLarge(f, arm, previous)) return Fail(record, vf::kAngleTooLarge);
  const double V = GetVisibilitySpeed(junction, previous, standard);
  if (!(V > 0)) return Fail(record, vf::kSpeed);
  const double D = GetVisibilityDistance(junction, previous, V, standard);
  // A distance is required, as it is the radius of the circle below. There is no half-circle
  // fallback as in the roundabout types.
  if (!(D > 0)) return Fail(record, vf::kDistance);
  VisibilityEnds ends;
  LocateVisibilityPoint(junction, arm, &standard->Subject, standard->Subject.LongitudalOffset * f.s,
                        &ends.SubjectPoint, &ends.SubjectDirection);
  const sPLine* outer = &previous->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine offset;
  const bool made =
      sPLine::IsALine(outer) && CreateOffsetsPline(&offset, outer, standard->Object.LateralOffset * f.s, false, true,
                                                   false);
  const double chord = Chord300(f);
  // The path is built before the offset line is dropped and is used long after, so it must hold
  // its own points. Dropping the line before the failure test frees it on both ways out.
  const SightPath line(&offset, chord);
  sPLine::Drop(&offset);
  if (!made || !line.Usable()) return Fail(record, vf::kOffsetFailed);
  const std::vector<double> met = line.CircleCrossings(ends.SubjectPoint, D);
  if (met.empty()) return Fail(record, vf::kIntersectionMissing);
  // When the circle meets the line more than once, the first crossing in the returned list is
  // taken.
  ends.ObjectPoint = line.At(met.front());
  ends.ObjectDirection = 0;
  sPoint F{};
  // F is the point of the unshifted outer line nearest the object. The short line from the object
  // to F shows the lateral offset.
  SightPath(outer, chord).Nearest(ends.ObjectPoint, &F);
  AddSplay(record, {ends.SubjectPoint, ends.ObjectPoint});
  AddSplay(record, {ends.SubjectPoint, previous->Entry.IntersectPoints.PointA});
  AddSplay(record, {ends.ObjectPoint, F});
  sPLine inner;
  std::vector<sPoint> area = {ends.SubjectPoint, F};
  if (GetInnerDefinitionLine(junction, arm, 0, &inner) == 1) {
    const SightPath innerPath(&inner, chord);
    sPoint near{};
    const double along = innerPath.Nearest(ends.ObjectPoint, &near);
    area.push_back(near);
    // Only vertices strictly beyond the foot point are added, so the outline does not turn back on
    // itself: with the foot at 12 and vertices at 0, 10, 20 and 30, the last two are taken.
    for (size_t i = 0; i < innerPath.Size(); ++i)
      if (innerPath.LengthAt(i) > along) area.push_back(innerPath.Points()[i]);
  }
  sPLine::Drop(&inner);
  // If the inner line cannot be obtained the outline has just two points, and AddArea then adds
  // nothing while the sight lines remain.
  AddArea(record, standard, area);
  CompleteVisibility(record, standard, junction, arm, ends, V, D, true);
  return true;
}
