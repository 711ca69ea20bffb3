// Slip lanes of a roundabout: definition curves, island kerbs, lane lines
// and the checks that the two halves of a slip lane meet.
#include "jtn/JTN_SlipLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineJoins.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "dwg/DWG_TangentArcs.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr double kMaxArmAngle = 2.792526803190927;  // 160 degrees
constexpr double kHeadOnDot = -0.965926;            // within 15 degrees of head-on

double Mm(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

// One half of a slip lane and the values it is built from.
struct Half {
  Junction* junction = nullptr;
  JunctionArm* owner = nullptr;
  JunctionArm* exitArm = nullptr;
  JunctionArm* carrier = nullptr;
  JunctionArmSideValues* side = nullptr;
  bool entry = true;
  double sign = 1.0;  // the slip lane's side of the carrier's lines
  double W = 0, D = 0, T = 0, F = 0;
  double gap = 0, fromRoundel = 0, region = 0, radius = 0, otherRadius = 0;
  double islandWidth = 0, islandRadius = 0, innerFlareRadius = 0, outerFlareRadius = 0;
  int32_t newLane = 0;
  const JunctionArmSlipLane* values = nullptr;
  JunctionArmCalculatedLines& Lines() const { return side->CalculatedLines; }
  const sPLine* L() const { return &side->CalculatedLines.OuterDefinitionLine; }
};

bool Resolve(Junction* junction, JunctionArm* arm, int32_t sideIndex, Half* h) {
  if (!junction || !arm) return false;
  h->junction = junction;
  h->entry = sideIndex == kSlipLaneEntrySide;
  if (h->entry) {
    h->owner = arm;
    h->exitArm = JunctionArm::GetNextExitArm(arm, junction);
  } else {
    h->exitArm = arm;
    h->owner = JunctionArm::GetPrecedingEntryArm(arm, junction);
  }
  if (!h->owner || !h->exitArm || !JunctionArm::EntryAllowed(h->owner) || !JunctionArm::ExitAllowed(h->exitArm))
    return false;
  h->carrier = arm;
  h->side = h->entry ? &arm->Entry : &arm->Exit;
  const JunctionArmSlipLane& s = h->owner->SlipLane;
  h->values = &s;
  const bool rightHand = junction->HostData.DrivingConvention != 2;
  h->sign = h->entry == rightHand ? 1.0 : -1.0;
  h->W = s.General.InnerLaneWidth + (s.General.SlipLaneType != 0 ? s.General.OuterLaneWidth : 0.0);
  const bool island = s.Curve.hasSlipLaneIsland != 0;
  h->islandWidth = h->entry ? s.Curve.EntryIslandWidth : s.Curve.ExitIslandWidth;
  h->islandRadius = h->entry ? s.Curve.EntryIslandRadius : s.Curve.ExitIslandRadius;
  h->D = s.Curve.InnerCurbOffset + junction->CurbOffset + (island ? h->islandWidth : 0.0);
  const double taperRatio = h->entry ? s.Entry.EntryInnerTaperLengthRatio : s.Exit.ExitInnerTaperLengthRatio;
  h->T = h->D * std::max(taperRatio, 0.001);
  const double flareRatio = h->entry ? s.Entry.EntryOuterFlareLengthRatio : s.Exit.ExitOuterFlareLengthRatio;
  h->F = (h->W + s.Curve.InnerCurbOffset + junction->CurbOffset + (island ? h->islandWidth : 0.0)) *
         std::max(flareRatio, 0.001);
  h->gap = h->entry ? s.Entry.EntryGapLength : s.Exit.ExitGapLength;
  h->fromRoundel = h->entry ? s.Entry.EntryDistanceFromRoundel : s.Exit.ExitDistanceFromRoundel;
  h->region = h->entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength;
  h->radius = h->entry ? s.Curve.EntryRadius : s.Curve.ExitRadius;
  h->otherRadius = h->entry ? s.Curve.ExitRadius : s.Curve.EntryRadius;
  h->innerFlareRadius = h->entry ? s.Entry.EntryInnerFlareRadius : s.Exit.ExitInnerFlareRadius;
  h->outerFlareRadius = h->entry ? s.Entry.EntryOuterFlareRadius : s.Exit.ExitOuterFlareRadius;
  h->newLane = h->entry ? s.Entry.EntryNewLaneNumber : s.Exit.ExitNewLaneNumber;
  return true;
}

// The other half of the same slip lane.
bool OtherHalf(const Half& h, Half* other) {
  return Resolve(h.junction, h.entry ? h.exitArm : h.owner, h.entry ? kSlipLaneExitSide : kSlipLaneEntrySide, other);
}

void AddWarning(const Half& h, int16_t test, const sPoint& at) {
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&h.junction->Warnings, 0, test, static_cast<int16_t>(h.owner->ArmIndex), 0, sCharText(h.owner->Name),
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &at, nullptr, &h.junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = at;
    symbol->GripLocation = at;
  }
}

double Length(const sPLine* line) { return sPLine::IsALine(line) ? sPLineLength(line, nullptr) : 0.0; }

bool PointAlong(const sPLine* line, double d, sPoint* point, double* tangent = nullptr) {
  if (!sPLine::IsALine(line)) return false;
  sPLineVertex* v = nullptr;
  double offset = 0.0, angle = 0.0;
  sPoint p{};
  if (GetPointAlongOnsPLine(line, line->FirstVertex, 0.0, 0, 0, std::max(d, 0.0), &v, &offset, &p, &angle) != 1)
    return false;
  *point = p;
  if (tangent) *tangent = angle;
  return true;
}

bool Project(const sPLine* line, const sPoint& point, sPoint* out, double* along = nullptr) {
  sPoint q{};
  double a = 0.0;
  if (!sPLine::IsALine(line) || MinDistanceTosPLine(line, &point, &q, nullptr, nullptr, &a, nullptr) != 1) return false;
  *out = q;
  if (along) *along = a;
  return true;
}

// As Project, over a line prepared for many questions.
bool Project(const sPLineNearestIndex& index, const sPoint& point, sPoint* out, double* along = nullptr) {
  sPoint q{};
  double a = 0.0;
  if (MinDistanceTosPLine(index, &point, &q, nullptr, nullptr, &a, nullptr) != 1) return false;
  *out = q;
  if (along) *along = a;
  return true;
}

// The foot of the perpendicular from the point on a straight segment of the
// line, within the distance; false when the point lies beyond every segment.
bool ProjectWithin(const sPLine* line, const sPoint& point, double within, sPoint* out) {
  bool found = false;
  double best = 0.0;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    const sPoint d{v->Next->x - v->x, v->Next->y - v->y, 0.0};
    const double l2 = d.x * d.x + d.y * d.y;
    if (!(l2 > 0.0)) continue;
    const double t = ((point.x - v->x) * d.x + (point.y - v->y) * d.y) / l2;
    if (t < 0.0 || t > 1.0) continue;
    const sPoint foot{v->x + d.x * t, v->y + d.y * t, 0.0};
    const double distance = Distance2D(&foot, &point);
    if (distance <= within && (!found || distance < best)) {
      found = true;
      best = distance;
      *out = foot;
    }
  }
  return found;
}

// The point lies on the side (+1 right, -1 left) of the line's segment
// nearest it, or on the line.
bool OnSideOf(const sPLine* line, const sPoint& point, double side) {
  sPoint q{};
  double angle = 0.0;
  if (MinDistanceTosPLine(line, &point, &q, nullptr, nullptr, nullptr, &angle) != 1) return false;
  const double cross = std::cos(angle) * (point.y - q.y) - std::sin(angle) * (point.x - q.x);  // > 0: left
  return side > 0 ? cross <= 0.0 : cross >= 0.0;
}

// The direction of the line's segment nearest the point.
double DirectionNear(const sPLine* line, const sPoint& point) {
  double angle = 0.0;
  sPoint q{};
  if (MinDistanceTosPLine(line, &point, &q, nullptr, nullptr, nullptr, &angle) == 1) return angle;
  return GetPolylineEndDirection(line, false);
}

sPoint Add(const sPoint& p, const sPoint& v, double k) { return sPoint{p.x + v.x * k, p.y + v.y * k, 0.0}; }
sPoint UnitVector(double angle) { return sPoint{std::cos(angle), std::sin(angle), 0.0}; }
double Dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }
sPoint Minus(const sPoint& a, const sPoint& b) { return sPoint{a.x - b.x, a.y - b.y, 0.0}; }

// The stations of a half along its lines.
struct Stations {
  sPLine O;  // L offset by D towards the slip lane
  sPoint GL{}, Merge{}, TS{}, TE{};
  double x0 = 0, teDirection = 0;
  ~Stations() { sPLine::Drop(&O); }
};

bool FindStations(const Half& h, Stations* s) {
  const sPLine* L = h.L();
  if (!sPLine::IsALine(L)) return false;
  if (h.D != 0.0) {
    if (!CreateOffsetsPline(&s->O, L, h.sign * h.D, true, true, true) || !sPLine::IsALine(&s->O)) return false;
  } else {
    for (const sPLineVertex* v = L->FirstVertex; v; v = v->Next) sPLine::Add(&s->O, v->x, v->y, v->z, v->Bulge);
  }
  const sPLine* A = &h.carrier->AdjustedAlignment;
  sPoint g{};
  if (!PointAlong(A, Length(A) - h.fromRoundel, &g) || !Project(L, g, &s->GL, &s->x0)) return false;
  s->x0 = std::max(s->x0, 0.0);
  sPoint t{};
  if (!PointAlong(L, s->x0 + h.gap, &s->Merge) || !PointAlong(L, s->x0 + h.gap + h.T, &t) || !Project(&s->O, t, &s->TS))
    return false;
  double angle = 0.0;
  if (!PointAlong(&s->O, s->x0 + h.gap + h.region + h.T, &s->TE, &angle)) return false;
  s->teDirection = angle;
  return true;
}

// Everything FindStations reads, as bits: the half's values, the side's
// outer definition line and the carrier's adjusted alignment.
// Everything FindStations reads, as bits, handed one by one to `take`
// (false stops the walk): the half's values, then the side's outer
// definition line and the carrier's adjusted alignment, each after its
// vertex count and closed flag. False where `take` stopped it.
template <typename Take>
bool EachStationInput(const Half& h, Take take) {
  for (double value : {h.D, h.sign, h.fromRoundel, h.gap, h.T, h.region})
    if (!take(std::bit_cast<uint64_t>(value))) return false;
  for (const sPLine* line : {h.L(), static_cast<const sPLine*>(&h.carrier->AdjustedAlignment)}) {
    uint64_t count = 0;
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) ++count;
    if (!take(count) || !take(static_cast<uint64_t>(line->Closed))) return false;
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next)
      for (double value : {v->x, v->y, v->z, v->Bulge})
        if (!take(std::bit_cast<uint64_t>(value))) return false;
  }
  return true;
}

void KeepStations(const Half& h, const Stations& s, SlipLaneStations* kept) {
  kept->found = true;
  size_t count = 0;
  EachStationInput(h, [&count](uint64_t) { return ++count > 0; });
  kept->from.resize(count);
  uint64_t* at = kept->from.data();
  EachStationInput(h, [&at](uint64_t bits) {
    *at++ = bits;
    return true;
  });
  kept->GL = s.GL;
  kept->Merge = s.Merge;
  kept->TS = s.TS;
  kept->TE = s.TE;
  kept->x0 = s.x0;
  kept->teDirection = s.teDirection;
}

// The stations kept for the half where they were found from the same
// inputs (without the offset line O, which the outer curve does not use);
// else found again.
bool StationsFor(const Half& h, const SlipLaneStations* kept, Stations* s) {
  if (kept && kept->found) {
    size_t at = 0;
    const bool same = EachStationInput(h, [kept, &at](uint64_t bits) {
      return at < kept->from.size() && kept->from[at++] == bits;
    });
    if (same && at == kept->from.size()) {
      s->GL = kept->GL;
      s->Merge = kept->Merge;
      s->TS = kept->TS;
      s->TE = kept->TE;
      s->x0 = kept->x0;
      s->teDirection = kept->teDirection;
      return true;
    }
  }
  return FindStations(h, s);
}

// How far out from the corner A, along the bisector, the inner curves end:
// the kerb offsets, and the widest the island may grow.
double CornerOffset(const Half& h) {
  const JunctionArmSlipLaneCurve& c = h.values->Curve;
  return c.InnerCurbOffset + h.junction->CurbOffset + (c.hasSlipLaneIsland ? c.MaxIslandWidth : 0.0);
}

// The centre of the arc of radius r that leaves the half's TE along O,
// turning towards the point.
sPoint JoinArcCentre(const Stations& s, double r, const sPoint& towards) {
  const sPoint along = UnitVector(s.teDirection);
  sPoint n{-along.y, along.x, 0.0};
  if (Dot(n, Minus(towards, s.TE)) < 0.0) n = sPoint{along.y, -along.x, 0.0};
  return Add(s.TE, n, r);
}

// The corner A between the owner's entry and the exit arm's exit lines, the
// bisector B through it (outwards) and the end AC of the inner curves.
bool FindCorner(const Half& h, sPoint* A, sPoint* B, sPoint* AC) {
  sPoint b{};
  if (!JunctionArmBisector(h.junction, h.owner, true, &b)) return false;
  const sPoint centre = h.junction->Location;
  const double km = JunctionLength1km(h.junction);
  for (double direction : {1.0, -1.0}) {
    const sPoint far = Add(centre, b, direction * km);
    for (const sPLine* line : {&h.owner->Entry.CalculatedLines.OuterDefinitionLine,
                               &h.exitArm->Exit.CalculatedLines.OuterDefinitionLine}) {
      sPLine hits;
      const int32_t count = sPLine::IsALine(line) ? IntersectsPLineAndLine(&hits, line, &centre, &far, false, nullptr, nullptr) : 0;
      bool found = false;
      double best = 0.0;
      for (const sPLineVertex* v = hits.FirstVertex; v && count > 0; v = v->Next) {
        const double d = Distance2DSQRD(&centre, &v->Point);
        if (!found || d < best) {
          found = true;
          best = d;
          *A = v->Point;
        }
      }
      sPLine::Drop(&hits);
      if (found) {
        *B = sPoint{b.x * direction, b.y * direction, 0.0};
        *AC = Add(*A, *B, CornerOffset(h));
        return true;
      }
    }
  }
  return false;
}

void ZeroCurvePoints(JunctionArmCalculatedLines& lines) {
  lines.SLPointA = lines.SLPointAC = lines.SLPointTS = lines.SLPointTE = lines.SLPointMerge = sPoint{};
  lines.SLJoinArcCentre = lines.SLMiddleArcCentre = sPoint{};
}

// The samples of the line from `from` to `to`, each appended only when new:
// the line starts where the curve already ends, and its start again would
// make a segment of no length, which has no direction.
void AppendLineSamples(const sPoint& from, const sPoint& to, double step, sPLine* out) {
  sPLine samples;
  AppendLineVertices(&from, &to, step, &samples);
  for (const sPLineVertex* v = samples.FirstVertex; v; v = v->Next) AppendPointIfNew(out, &v->Point, false);
  sPLine::Drop(&samples);
}

// L to Merge, the taper to TS and O from TS to TE: the common start of both
// curve forms.
bool BuildLeadIn(const Half& h, const Stations& s, sPLine* out) {
  const double step = JunctionLength250mm(h.junction);
  const sPLine* L = h.L();
  double atMerge = 0.0;
  sPoint q{};
  if (!Project(L, s.Merge, &q, &atMerge)) return false;
  const sPLineNearestIndex onL(L);
  for (const sPLineVertex* v = L->FirstVertex; v; v = v->Next) {
    double along = 0.0;
    sPoint p{};
    if (!Project(onL, v->Point, &p, &along) || along >= atMerge) break;
    AppendPointIfNew(out, &v->Point, false);
  }
  AppendPointIfNew(out, &s.Merge, false);
  AppendLineSamples(s.Merge, s.TS, step, out);
  double fromTS = 0.0, toTE = 0.0;
  sPoint p{};
  if (!Project(&s.O, s.TS, &p, &fromTS) || !Project(&s.O, s.TE, &p, &toTE)) return false;
  const sPLineNearestIndex onO(&s.O);
  for (const sPLineVertex* v = s.O.FirstVertex; v; v = v->Next) {
    double along = 0.0;
    if (!Project(onO, v->Point, &p, &along)) break;
    if (along > fromTS && along < toTE) AppendPointIfNew(out, &v->Point, false);
  }
  AppendPointIfNew(out, &s.TE, false);
  return true;
}

bool OnDrivingSide(const Half& h, const sPoint& p, double window) {
  // Both halves' L run towards the roundabout: the slip lane lies on the
  // driving side of the entry half's L and on the other side of the exit
  // half's.
  return JunctionIsOnDrivingSide(h.junction, h.entry, h.L(), &p, window, Mm(h.junction));
}

int32_t CompoundCurve(const Half& h, const Stations& s, const sPoint& A, const sPoint& B, const sPoint& AC) {
  JunctionArmCalculatedLines& lines = h.Lines();
  sPLine& out = lines.SlipLaneInnerDefinitionLine;
  const JunctionArmSlipLaneCurve& c = h.values->Curve;
  const double mm = Mm(h.junction);
  const double step = JunctionLength250mm(h.junction);
  const double Rm = c.MiddleRadius;
  const sPoint M = Add(AC, B, Rm);
  // The join arc turns towards the middle arc's side of O.
  const sPoint along = UnitVector(s.teDirection);
  const double R1 = h.radius;
  const sPoint C1 = JoinArcCentre(s, R1, M);
  sPoint first[2], second[2];
  if (!(R1 > 0.0) || !(Rm > 0.0) || !TwoCirclesTangentPoints(&C1, R1, &M, Rm, first, second)) return 0;
  const sPoint* near = R1 > Rm ? &s.TE : &A;
  sPoint mid0{}, mid1{};
  CalcMidPt(&first[0], &first[1], &mid0);
  CalcMidPt(&second[0], &second[1], &mid1);
  const bool useFirst = Distance2DSQRD(&mid0, near) <= Distance2DSQRD(&mid1, near);
  const sPoint P1 = useFirst ? first[0] : second[0];
  const sPoint P2 = useFirst ? first[1] : second[1];
  // Road-edge checks: they warn and the curve goes on.
  const int16_t edgeTest = h.entry ? kTestSlipLaneRoadEdgeEntry : kTestSlipLaneRoadEdgeExit;
  const double corner = Distance2D(&A, &AC);
  if (corner > mm && Dot(Minus(h.junction->Location, A), Minus(AC, A)) > -Distance2D(&h.junction->Location, &A) * corner * 0.999999)
    AddWarning(h, edgeTest, AC);
  // Within a metre of the corner the middle arc reaches back over the road's
  // edge wherever its circle crosses L. (AC lies the corner offset from A
  // along the unit bisector.)
  const double offset = CornerOffset(h);
  if (offset > mm && offset < 1000.0 * mm) {
    sPLine crossings;
    if (IntersectsPLineAndCircle(&crossings, h.L(), &M, Rm, nullptr, nullptr) > 0 && crossings.FirstVertex)
      AddWarning(h, edgeTest, crossings.FirstVertex->Point);
    sPLine::Drop(&crossings);
  }
  sPoint tangentMid{};
  CalcMidPt(&P1, &P2, &tangentMid);
  if (!OnDrivingSide(h, tangentMid, 4.0 * h.W)) AddWarning(h, edgeTest, tangentMid);
  if (!OnDrivingSide(h, P2, h.D != 0.0 ? 2.0 * h.D : h.W)) AddWarning(h, edgeTest, P2);
  // An island wider than the lane can push AC out beyond the straight
  // course between the two halves' join arcs, the common tangent of the
  // two nearer the centre: reported on the entry half where AC's foot on
  // that tangent lies more than a foot inside AC.
  if (h.entry && h.W < c.MaxIslandWidth) {
    Half other;
    Stations os;
    sPoint t1[2], t2[2];
    if (OtherHalf(h, &other) && other.radius > 0.0 && FindStations(other, &os)) {
      const sPoint C2 = JoinArcCentre(os, other.radius, M);
      if (TwoCirclesTangentPoints(&C1, R1, &C2, other.radius, t1, t2)) {
        const sPoint* tangent = SelectNearestLine(t1, t2, &h.junction->Location);
        sPoint foot{};
        if (tangent && ProjectedPointOntoLine(tangent, &AC, &foot) &&
            Dot(Minus(foot, AC), Minus(h.junction->Location, AC)) > 0.0 &&
            Distance2D(&foot, &AC) > JunctionLength1ft(h.junction))
          AddWarning(h, kTestSlipLaneIslandWidth, foot);
      }
    }
  }
  // The line.
  if (!BuildLeadIn(h, s, &out)) return 0;
  if (Dot(Minus(P1, s.TE), along) > 0.0 && Distance2D(&P1, &s.TE) > step)
    AppendArcVertices(&s.TE, &P1, &C1, step, &out, 0.0, false, 1, false, 0.0);
  // The tangent and the middle arc only go forwards: where AC lies behind
  // the tangent's end the curve cannot reach it without turning back on
  // itself, and the trim below leaves it short of AC.
  auto isAhead = [&out](const sPoint& p) {
    return Dot(Minus(p, out.LastVertex->Point), UnitVector(GetPolylineEndDirection(&out, false))) > 0.0;
  };
  // Where P2 lies beyond the end of L, seen along L's end direction, the
  // middle arc would begin past the corner: the tangent runs straight to AC
  // instead.
  const sPoint& cornerEnd = h.L()->LastVertex->Point;
  const bool pastCorner =
      Dot(Minus(P2, cornerEnd), UnitVector(GetPolylineEndDirection(h.L(), false))) > 0.0;
  const sPoint& tangentEnd = pastCorner ? AC : P2;
  const sPoint end = out.LastVertex->Point;
  if (Distance2D(&end, &tangentEnd) > step && isAhead(tangentEnd)) AppendLineSamples(end, tangentEnd, step, &out);
  if (Distance2D(&out.LastVertex->Point, &AC) > step && isAhead(AC))
    AppendArcVertices(&out.LastVertex->Point, &AC, &M, step, &out, 0.0, false, 1, false, 0.0);
  const double ahead = Dot(Minus(AC, out.LastVertex->Point), UnitVector(GetPolylineEndDirection(&out, false)));
  if (ahead > 0.0 && Distance2D(&AC, &out.LastVertex->Point) > mm) AppendPointIfNew(&out, &AC, false);
  else if (ahead < 0.0) TrimPolylineAtPoint(&out, &AC, true, true);
  if (!(Distance2D(&out.LastVertex->Point, &AC) <= mm)) return 0;
  lines.SLPointA = A;
  lines.SLPointAC = AC;
  lines.SLPointTS = s.TS;
  lines.SLPointTE = s.TE;
  lines.SLPointMerge = s.Merge;
  lines.SLJoinArcCentre = C1;
  lines.SLMiddleArcCentre = M;
  return 1;
}

int32_t SingleArcCurve(const Half& h, const Stations& s, const sPoint& A) {
  Half other;
  Stations os;
  if (!OtherHalf(h, &other) || !FindStations(other, &os)) return 0;
  JunctionArmCalculatedLines& lines = h.Lines();
  sPLine& out = lines.SlipLaneInnerDefinitionLine;
  const double mm = Mm(h.junction);
  const double step = JunctionLength250mm(h.junction);
  const sPoint va = UnitVector(s.teDirection);
  // The other half runs towards the roundabout too: seen from here its ray
  // arrives at its TE going the other way.
  const sPoint vb = UnitVector(os.teDirection + kPi);
  sPoint centre{}, P1{}, mid{}, P2{};
  double r = 0.0;
  bool throughA = false;
  if (!ArcFrom2PointVectorsUsingSmallestRad(&s.TE, &va, &os.TE, &vb, &centre, &r, &P1, &mid, &P2, &throughA))
    return 0;
  JunctionArmSlipLane& values = h.owner->SlipLane;
  values.Curve.MiddleRadius = r;
  const int16_t edgeTest = h.entry ? kTestSlipLaneRoadEdgeEntry : kTestSlipLaneRoadEdgeExit;
  // The kerb beside the arc's start, the kerb offset out from P1, must lie
  // on the slip lane's side of L (or on it).
  const double fromCentre = Distance2D(&centre, &P1);
  int32_t code = 1;
  if (fromCentre > 0.0) {
    const sPoint kerb = Add(P1, Minus(P1, centre), h.junction->CurbOffset / fromCentre);
    if (FindsPLineSectionNearPoint(h.L(), &kerb, h.D != 0.0 ? 2.0 * h.D : h.W, mm, &code)) {
      const bool rightHand = h.junction->HostData.DrivingConvention == 1;
      const bool warns = code == 1   ? false
                         : code == 2 ? rightHand != h.entry
                         : code == 0 ? rightHand == h.entry
                                     : true;
      if (warns) AddWarning(h, edgeTest, P1);
    }
  }
  double dA = Distance2D(&centre, &A);
  sPoint ACp = P2;
  if (dA > 0.0) ACp = Add(centre, Minus(A, centre), r / dA);
  if (Dot(Minus(h.junction->Location, A), Minus(ACp, A)) > 0.0) AddWarning(h, edgeTest, A);
  if (!BuildLeadIn(h, s, &out)) return 0;
  if (Distance2D(&P1, &s.TE) > mm) AppendLineSamples(s.TE, P1, step, &out);
  AppendArcVertices(&P1, &P2, &centre, step, &out, 0.0, false, 1, false, 0.0);
  values.Curve.MaxIslandWidth =
      std::max(0.0, Distance2D(&ACp, &A) - h.junction->CurbOffset - values.Curve.InnerCurbOffset);
  lines.SLPointA = A;
  lines.SLPointAC = ACp;
  lines.SLPointTS = s.TS;
  lines.SLPointTE = s.TE;
  lines.SLPointMerge = s.Merge;
  lines.SLJoinArcCentre = s.TE;
  lines.SLMiddleArcCentre = centre;
  lines.SLMiddleArcStart = P1;
  return 1;
}

void EmptyLaneLines(JunctionArmCalculatedLines& lines) {
  for (JunctionArmLane& lane : lines.SlipLaneLanes) sPLine::Drop(&lane.LaneMarkingLine);
}

// Copies the part of the line between the stations a and b (b < 0: to the
// end) of the source.
void CopyBetween(const sPLine* source, double a, double b, sPLine* out) {
  sPLine::Drop(out);
  sPoint p{};
  if (!PointAlong(source, a, &p)) return;
  AppendPointIfNew(out, &p, false);
  double walked = 0.0;
  for (const sPLineVertex* v = source->FirstVertex; v && v->Next; v = v->Next) {
    walked += Distance2D(&v->Point, &v->Next->Point);
    if (walked <= a) continue;
    if (b >= 0.0 && walked >= b) break;
    AppendPointIfNew(out, &v->Next->Point, false);
  }
  if (b >= 0.0 && PointAlong(source, b, &p)) AppendPointIfNew(out, &p, false);
  if (!sPLine::IsALine(out)) sPLine::Drop(out);
}

}  // namespace

double JunctionLength1km(const CorvaldCadEntity* object) {
  return object ? 1000000000.0 * CorvaldCadEntity::LengthScale(object) : 1000000.0;
}

double JunctionLength250mm(const CorvaldCadEntity* object) {
  return object ? 250000.0 * CorvaldCadEntity::LengthScale(object) : 250.0;
}

int32_t CalculateSlipLaneInnerDefinitionCurve(Junction* junction, JunctionArm* arm, int32_t side) {
  return CalculateSlipLaneInnerDefinitionCurveKeepingStations(junction, arm, side, nullptr);
}

int32_t CalculateSlipLaneInnerDefinitionCurveKeepingStations(Junction* junction, JunctionArm* arm, int32_t side,
                                                             SlipLaneStations* stations) {
  if (stations) stations->found = false;
  Half h;
  if (!Resolve(junction, arm, side, &h)) return 0;
  JunctionArmCalculatedLines& lines = h.Lines();
  ZeroCurvePoints(lines);
  sPLine::Drop(&lines.SlipLaneInnerDefinitionLine);
  sPoint A{}, B{}, AC{};
  const bool corner = FindCorner(h, &A, &B, &AC);
  double between = 0.0;
  int32_t result = 0;
  Stations s;
  if (corner && JunctionAngleBetweenArms(junction, h.owner, h.exitArm, &between) && between < kMaxArmAngle &&
      FindStations(h, &s)) {
    if (stations) KeepStations(h, s, stations);
    result = JunctionArm::SlipLaneMiddleCurveIsArcOnly(h.owner) ? SingleArcCurve(h, s, A)
                                                                 : CompoundCurve(h, s, A, B, AC);
  }
  if (result == 1) return 1;
  if (corner) AddWarning(h, h.entry ? kTestSlipLaneInnerCurveEntry : kTestSlipLaneInnerCurveExit, AC);
  sPLine::Drop(&lines.SlipLaneInnerDefinitionLine);
  ZeroCurvePoints(lines);
  return 0;
}

int32_t JoinSlipLaneOffsetCurve(sPLine* out, const sPLine* flare, const sPLine* G, double mm) {
  if (!out || !sPLine::IsALine(flare) || !sPLine::IsALine(G)) return 0;
  sPLine::Drop(out);
  // At the foot of G's start, when that lies within a centimetre of it. Cut
  // at the foot, not at the flare's vertex before it: the flare is
  // densified, and a cut at a vertex leaves a gap of up to a segment.
  // (The cut inserts the point it is given: the foot itself is given, so
  // that a start off the flare is measured, not joined by a straight.)
  sPLine toFoot;
  for (const sPLineVertex* v = flare->FirstVertex; v; v = v->Next) sPLine::Add(&toFoot, v->x, v->y, v->z, v->Bulge);
  sPoint foot{};
  if (!NearestOnPolyline(flare, G->FirstVertex->Point, &foot)) foot = flare->LastVertex->Point;
  TrimPolylineAtPoint(&toFoot, &foot, true, true);
  int32_t how = 0;
  if (toFoot.LastVertex && Distance2D(&foot, &G->FirstVertex->Point) <= 10.0 * mm) {
    how = kSlipLaneOffsetCurveAtFoot;
  } else if (JoinsPLinesAtMeetingPoint(out, flare, G, mm, 10.0 * mm) && sPLine::IsALine(out)) {
    how = kSlipLaneOffsetCurveWhereTheyMeet;
  } else {
    how = kSlipLaneOffsetCurveAppended;
  }
  if (how != kSlipLaneOffsetCurveWhereTheyMeet) {
    sPLine::Drop(out);
    for (const sPLineVertex* v = toFoot.FirstVertex; v; v = v->Next) sPLine::Add(out, v->x, v->y, v->z, v->Bulge);
    for (const sPLineVertex* v = G->FirstVertex; v; v = v->Next) AppendPointIfNew(out, &v->Point, false);
  }
  sPLine::Drop(&toFoot);
  return sPLine::IsALine(out) ? how : 0;
}

int32_t CalculateSlipLaneOuterDefinitionCurve(Junction* junction, JunctionArm* arm, int32_t side) {
  return CalculateSlipLaneOuterDefinitionCurveFromStations(junction, arm, side, nullptr);
}

int32_t CalculateSlipLaneOuterDefinitionCurveFromStations(Junction* junction, JunctionArm* arm, int32_t side,
                                                          const SlipLaneStations* stations) {
  Half h;
  if (!Resolve(junction, arm, side, &h)) return 0;
  JunctionArmCalculatedLines& lines = h.Lines();
  sPLine& out = lines.SlipLaneOuterDefinitionLine;
  sPLine::Drop(&out);
  const sPLine* inner = &lines.SlipLaneInnerDefinitionLine;
  if (sPLine::IsEmpty(inner)) return 0;
  const double mm = Mm(junction);
  Stations s;
  sPLine G, cut, flare;
  bool built = false;
  sPoint GL{}, FE{};
  do {
    if (!StationsFor(h, stations, &s)) break;
    // G: the inner curve from Merge on, moved out by the lane width, from
    // where the inner curve's normal at TS crosses it.
    double atMerge = 0.0, atTS = 0.0;
    sPoint q{};
    if (!Project(inner, s.Merge, &q, &atMerge) || !Project(inner, s.TS, &q, &atTS)) break;
    CopyBetween(inner, atMerge, -1.0, &cut);
    if (!sPLine::IsALine(&cut)) break;
    // Loops the offset makes are cut out; where that leaves nothing, the
    // plain offset is taken.
    if (!CreateOffsetsPline(&G, &cut, h.sign * h.W, true, false, true) || !sPLine::IsALine(&G)) {
      sPLine::Drop(&G);
      if (!CreateOffsetsPline(&G, &cut, h.sign * h.W, false, false, false) || !sPLine::IsALine(&G)) break;
    }
    const double normal = DirectionNear(inner, s.TS) - h.sign * kHalfPi;
    sPoint across = q;
    VectorEnd(&q, 2.0 * h.W + mm, normal, &across);
    sPoint back = q;
    VectorEnd(&q, -2.0 * h.W, normal, &back);
    TrimPolylineAtLineIntersection(&G, &back, &across, false, true);
    // The flare line: L moved out by the diverted lanes at its start and by
    // the lane's offset from FE on.
    const sPLine* L = h.L();
    GL = s.GL;
    if (!PointAlong(L, s.x0 + h.F, &FE)) FE = L->LastVertex->Point;  // a flare longer than the line ends with it
    const double k = h.entry ? JunctionArm::NumberOfEntryDivertedSlipLanes(h.owner) * h.carrier->Entry.RoadLaneWidth
                             : JunctionArm::NumberOfExitDivertedSlipLanes(h.carrier, junction) *
                                   h.carrier->Exit.RoadLaneWidth;
    sPoint onL{};
    double u = 0.0;
    if (Project(L, G.FirstVertex->Point, &onL)) u = Distance2D(&onL, &G.FirstVertex->Point);
    if (h.T != 0.0 && h.F > h.T + h.gap + 100.0 * mm)
      AddWarning(h, h.entry ? kTestSlipLaneFlareEntry : kTestSlipLaneFlareExit, FE);
    // The flare's rows: a straight offset needs only its ends. The flare
    // leaves the diverted lanes' offset at GL and has its full width at FE
    // exactly: a vertex of L's copy stands at each.
    std::vector<sPlineVariableOffsetPoint> rows;
    sPLine base;
    for (const sPLineVertex* v = L->FirstVertex; v; v = v->Next) sPLine::Add(&base, v->x, v->y, v->z, v->Bulge);
    sPLineVertex* atGL = InsertsPLineVertexAtProjectedPoint(&base, &GL, mm, nullptr, false);
    sPLineVertex* atFE = InsertsPLineVertexAtProjectedPoint(&base, &FE, mm, atGL, false);
    rows.push_back({base.FirstVertex, k * h.sign, 0.0, false});
    if (atGL && atGL != base.FirstVertex) rows.push_back({atGL, k * h.sign, h.outerFlareRadius, false});
    if (atFE && atFE != rows.back().vertex) rows.push_back({atFE, u * h.sign, h.innerFlareRadius, false});
    if (base.LastVertex != rows.back().vertex) rows.push_back({base.LastVertex, u * h.sign, 0.0, false});
    const bool flared = rows.size() >= 2 && CreateVariableOffsetsPline(&flare, &base, rows.data(),
                                                                       static_cast<int32_t>(rows.size()), true, false);
    sPLine::Drop(&base);
    if (!flared || !sPLine::IsALine(&flare)) break;
    // TS lies between the road edge and the flare line, never beyond it.
    if (!OnSideOf(&flare, s.TS, -h.sign)) break;
    if (JoinSlipLaneOffsetCurve(&out, &flare, &G, mm) == kSlipLaneOffsetCurveAppended)
      AddWarning(h, h.entry ? kTestSlipLaneOuterJoinEntry : kTestSlipLaneOuterJoinExit, G.FirstVertex->Point);
    built = sPLine::IsALine(&out);
  } while (false);
  sPLine::Drop(&G);
  sPLine::Drop(&cut);
  sPLine::Drop(&flare);
  if (built) {
    lines.SLPointGL = GL;
    lines.SLPointFE = FE;
    return 1;
  }
  sPLine::Drop(&out);
  sPoint at = h.L()->FirstVertex ? h.L()->FirstVertex->Point : sPoint{};
  const sPoint& ts = lines.SLPointTS;
  if (ts.x != 0.0 || ts.y != 0.0) {
    sPoint onL{};
    if (Project(h.L(), ts, &onL) && Distance2D(&onL, &ts) > 0.0) at = Add(ts, Minus(ts, onL), h.W / Distance2D(&onL, &ts));
  }
  AddWarning(h, h.entry ? kTestSlipLaneOuterCurveEntry : kTestSlipLaneOuterCurveExit, at);
  return 0;
}

namespace {

sPoint UnitOf(const sPoint& v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0.0 ? sPoint{v.x / l, v.y / l, 0.0} : sPoint{};
}

// The direction in which the line leaves its first vertex.
sPoint StartDirection(const sPLine* line) {
  if (!sPLine::IsALine(line)) return sPoint{};
  return UnitOf(Minus(line->FirstVertex->Next->Point, line->FirstVertex->Point));
}

// The arc about the centre from the line's last point to the end, sampled
// as the curves are.
void AppendNoseArc(sPLine* line, const sPoint& centre, const sPoint& end, double chord) {
  const sPoint start = line->LastVertex->Point;
  AppendArcVertices(&start, &end, &centre, chord, line, 0.0, false, 0, false, 0.0);
  AppendPointIfNew(line, &end, false);
}

}  // namespace

bool CalculateSlipLaneKerbs(Junction* junction, JunctionArm* arm, int32_t side) {
  Half h;
  if (!Resolve(junction, arm, side, &h)) return false;
  JunctionArmCalculatedLines& lines = h.Lines();
  sPLine& K = lines.SlipLaneIslandCurbLine;
  sPLine::Drop(&K);
  K.Closed = 0;
  const JunctionArmSlipLaneCurve& c = h.values->Curve;
  if (!c.hasSlipLaneIsland) return true;
  if (c.MaxIslandWidth <= 0.0) return false;
  const sPLine* inner = &lines.SlipLaneInnerDefinitionLine;
  if (!sPLine::IsALine(inner) || !sPLine::IsALine(h.L())) return false;
  const double mm = Mm(junction), m = 1000.0 * mm;
  const double chord = 250.0 * mm;
  const double g = c.InnerCurbOffset, r = h.islandRadius, v = h.islandWidth;
  const double curb = h.junction->CurbOffset;
  const sPoint ts = lines.SLPointTS;
  // P: the main carriageway's kerb, the kerb offset from its edge on the
  // island's side; Q: the slip lane's inner curve.
  sPLine P, Q, R;
  bool built = false;
  do {
    if (curb != 0.0) {
      if (!CreateOffsetsPline(&P, h.L(), h.sign * curb, true, false, true)) break;
    } else {
      for (const sPLineVertex* w = h.L()->FirstVertex; w; w = w->Next) sPLine::Add(&P, w->x, w->y, w->z, w->Bulge);
    }
    for (const sPLineVertex* w = inner->FirstVertex; w; w = w->Next) sPLine::Add(&Q, w->x, w->y, w->z, w->Bulge);
    if (!sPLine::IsALine(&P) || !sPLine::IsALine(&Q)) break;
    // The nose: square across P at TS, moved on by the inner kerb offset so
    // that the island begins where the slip lane has its full width.
    sPoint foot{};
    double tangent = 0.0;
    if (!NearestOnPolyline(&P, ts, &foot, nullptr, &tangent)) break;
    const sPoint t = UnitVector(tangent), n = UnitVector(tangent + kHalfPi);
    const sPoint mid = Add(foot, t, g);
    const sPoint a = Add(mid, n, -100.0 * m), b = Add(mid, n, 100.0 * m);
    sPoint N1{}, N2{};
    if (!FindSegmentCrossingLine(&P, &a, &b, &N1, true, true)) break;
    if (!TrimPolylineAtPoint(&P, &N1, false, true)) break;
    if (!FindSegmentCrossingLine(&Q, &a, &b, &N2, true, true) || Distance2D(&N1, &N2) < v) {
      if (!NearestOnPolyline(&Q, ts, &N2)) break;
    }
    if (!TrimPolylineAtPoint(&Q, &N2, false, true) || !sPLine::IsALine(&Q)) break;
    // K: the island's kerb beside the slip lane.
    if (g != 0.0) {
      if (!CreateOffsetsPline(&K, &Q, -h.sign * g, true, false, true)) break;
    } else {
      for (const sPLineVertex* w = Q.FirstVertex; w; w = w->Next) sPLine::Add(&K, w->x, w->y, w->z, w->Bulge);
    }
    if (!sPLine::IsALine(&K)) break;
    if (v != 0.0) {
      const sPoint corner = Add(N2, UnitOf(Minus(N1, N2)), g);
      TrimPolylineAtPoint(&K, &corner, false, true);
      DropsPLineCoincidentVertices(&K, 10.0 * mm);
    } else {
      sPoint onK{}, onP{};
      const sPoint te = lines.SLPointTE;
      if (NearestOnPolyline(&K, te, &onK) && NearestOnPolyline(&P, te, &onP) && Distance2D(&onK, &onP) <= 10.0 * mm)
        TrimPolylineAtPoint(&K, &onK, false, true);
    }
    if (!sPLine::IsALine(&K)) break;
    // The island's end: K comes back along the slip lane to the nose, the
    // nose is rounded, and P leads away along the main carriageway.
    const sPoint Ks = K.FirstVertex->Point;
    for (const sPLineVertex* w = K.LastVertex; w; w = w->Previous) AppendPointIfNew(&R, &w->Point, false);
    bool rounded = false;
    if (r > 0.0 && v >= 2.0 * r) {
      // A fillet at each corner of the square nose.
      const sPoint across = UnitOf(Minus(N1, Ks));
      const sPoint dK = StartDirection(&K), dP = StartDirection(&P);
      sPoint k1 = Add(Ks, dK, 10.0 * m), k2 = Ks, k3 = Ks, k4 = Add(Ks, across, 3.0 * m);
      sPoint p1 = Add(N1, across, -3.0 * m), p2 = N1, p3 = N1, p4 = Add(N1, dP, 10.0 * m);
      sPoint kc{}, pc{};
      double pa = 0.0, aa = 0.0;
      if (LineFillet(&k1, &k2, &k3, &k4, r, &kc, &pa, &aa) == 1 && LineFillet(&p1, &p2, &p3, &p4, r, &pc, &pa, &aa) == 1) {
        sPLine::Drop(&R);
        TrimPolylineAtPoint(&K, &k2, false, true);
        TrimPolylineAtPoint(&P, &p3, false, true);
        for (const sPLineVertex* w = K.LastVertex; w; w = w->Previous) AppendPointIfNew(&R, &w->Point, false);
        AppendNoseArc(&R, kc, k3, chord);
        AppendPointIfNew(&R, &p2, false);
        AppendNoseArc(&R, pc, p3, chord);
        rounded = true;
      }
      CalcMidPt(&N1, &Ks, &lines.SLMiddleIslandFillet);
    } else if (r > 0.0) {
      // One arc across a nose narrower than two radii, where the island
      // has widened to take it.
      sPoint X{};
      if (FindFirstPolylineCrossing(&K, &P, &X, true, true, nullptr)) {
        TrimPolylineAtPoint(&K, &X, false, true);
        TrimPolylineAtPoint(&P, &X, false, true);
      }
      sPLine Po, Ko;
      sPoint centre{};
      const bool crossed = CreateOffsetsPline(&Po, &P, h.sign * r, true, false, true) &&
                           CreateOffsetsPline(&Ko, &K, -h.sign * r, true, false, true) &&
                           FindFirstPolylineCrossing(&Ko, &Po, &centre, true, true, nullptr);
      sPLine::Drop(&Po);
      sPLine::Drop(&Ko);
      sPoint onKerb{}, onMain{};
      if (!crossed) {
        AddWarning(h, h.entry ? kTestSlipLaneIslandRadiusEntry : kTestSlipLaneIslandRadiusExit, ts);
      } else if (NearestOnPolyline(&K, centre, &onKerb) && NearestOnPolyline(&P, centre, &onMain)) {
        sPLine::Drop(&R);
        TrimPolylineAtPoint(&K, &onKerb, false, true);
        TrimPolylineAtPoint(&P, &onMain, false, true);
        for (const sPLineVertex* w = K.LastVertex; w; w = w->Previous) AppendPointIfNew(&R, &w->Point, false);
        AppendNoseArc(&R, centre, onMain, chord);
        // The arc's middle: halfway round between its two ends.
        const sPoint halfway = UnitOf(Add(UnitOf(Minus(onKerb, centre)), UnitOf(Minus(onMain, centre)), 1.0));
        lines.SLMiddleIslandFillet = Add(centre, halfway, r);
        rounded = true;
      }
    }
    if (!rounded) CalcMidPt(&N1, &Ks, &lines.SLMiddleIslandFillet);
    for (const sPLineVertex* w = P.FirstVertex; w; w = w->Next) AppendPointIfNew(&R, &w->Point, false);
    sPLine::Drop(&K);
    for (const sPLineVertex* w = R.FirstVertex; w; w = w->Next) sPLine::Add(&K, w->x, w->y, w->z, w->Bulge);
    built = sPLine::IsALine(&K);
  } while (false);
  sPLine::Drop(&P);
  sPLine::Drop(&Q);
  sPLine::Drop(&R);
  if (!built) sPLine::Drop(&K);
  return built;
}

namespace {

// The offset of the nearside edge marking of the half's carrying arm (entry
// nearside for the entry half, exit nearside for the exit half) when the
// marking is on; else 0.
double NearsideMarkingOffset(const Half& h) {
  if (!h.junction->Standard) return 0.0;
  const int32_t type = h.entry ? 100 : 101;
  const LinkedList& entries = h.junction->Standard->JunctionLinageStandard.Entries;
  for (const void* item = entries.Head; item; item = HeaderOf(item)->Next) {
    const auto* entry = static_cast<const DesignStandard_Linage*>(item);
    if (entry->Type != type || (entry->Flags & kLinageDeleted)) continue;
    if (const Linage* line = FindOrCreateArmLinage(h.junction, h.carrier, entry, false, nullptr, 0))
      return (line->Flags & kLinageVisible) ? line->LateralOffset : 0.0;
  }
  return 0.0;
}

// One row of a lane line's offsets, at a point of its source line.
struct OffsetRow {
  sPLineVertex* vertex;
  double offset;
};

// Whether the vertex comes after `after` in its polyline.
bool Follows(const sPLineVertex* vertex, const sPLineVertex* after) {
  for (const sPLineVertex* v = after ? after->Next : nullptr; v; v = v->Next)
    if (v == vertex) return true;
  return false;
}

// The variable offset of the source by the rows, taken in their order; a
// row whose vertex does not lie beyond the row before it is left out.
bool OffsetByRows(const sPLine* source, const std::vector<OffsetRow>& rows, sPLine* out) {
  std::vector<sPlineVariableOffsetPoint> table;
  for (const OffsetRow& row : rows) {
    if (!row.vertex) continue;
    if (!table.empty() && !Follows(row.vertex, table.back().vertex)) continue;
    table.push_back({row.vertex, row.offset, 0.0, false});
  }
  return table.size() >= 2 &&
         CreateVariableOffsetsPline(out, source, table.data(), static_cast<int32_t>(table.size()), true, false) &&
         sPLine::IsALine(out);
}

// A copy of the line.
void CopyLine(const sPLine* from, sPLine* to) {
  sPLine::Drop(to);
  for (const sPLineVertex* v = from->FirstVertex; v; v = v->Next) sPLine::Add(to, v->x, v->y, v->z, v->Bulge);
}

// The vertex two on from the vertex (the last where the line ends first).
sPLineVertex* TwoOn(sPLineVertex* vertex) {
  for (int32_t i = 0; vertex && vertex->Next && i < 2; ++i) vertex = vertex->Next;
  return vertex;
}

// The first point, along the line, where the other line meets it.
bool FirstMeeting(const sPLine* line, const sPLine* other, sPoint* at) {
  sPLine hits;
  Intersect2sPLines(&hits, line, other, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  bool found = false;
  double best = 0.0;
  for (const sPLineVertex* v = hits.FirstVertex; v; v = v->Next) {
    sPoint q{};
    double along = 0.0;
    if (!Project(line, v->Point, &q, &along)) continue;
    if (!found || along < best) {
      found = true;
      best = along;
      *at = v->Point;
    }
  }
  sPLine::Drop(&hits);
  return found;
}

}  // namespace

int32_t CalculateSlipLaneLaneLines(Junction* junction, JunctionArm* arm, int32_t side) {
  Half h;
  if (!Resolve(junction, arm, side, &h)) return 0;
  JunctionArmCalculatedLines& lines = h.Lines();
  EmptyLaneLines(lines);
  const sPLine* I = &lines.SlipLaneInnerDefinitionLine;
  const sPLine* U = &lines.SlipLaneOuterDefinitionLine;
  if (sPLine::IsEmpty(U) || !sPLine::IsALine(I)) return 0;
  const JunctionArmSlipLaneGeneral& general = h.values->General;
  const int32_t type = general.SlipLaneType;
  const int32_t n = h.newLane;
  const double mm = Mm(junction);
  // e: the slip lane's side of the lines; s: the nearside edge marking's
  // offset, which the line beside the slip lane keeps up to the flare start
  // S and gives up by the merge point Mg.
  const double e = (junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0) * (h.entry ? 1.0 : -1.0);
  const double s = NearsideMarkingOffset(h);
  const double m = -s * e;
  const double R = h.entry ? h.carrier->Entry.RoadLaneWidth : h.carrier->Exit.RoadLaneWidth;
  const sPoint Mg = lines.SLPointMerge;
  sPoint S{};
  if (!GetSlipLaneFlareStartPoint(junction, arm, side, &S)) return 0;
  sPLine& line1 = lines.SlipLaneLanes[0].LaneMarkingLine;
  sPLine& line2 = lines.SlipLaneLanes[1].LaneMarkingLine;
  sPLine base;
  // Line 1, beside the slip lane.
  if ((type == 0 && n == 1) || (type != 0 && n == 2)) {
    // The part of I from S to Mg, moved by m at S and by nothing at Mg.
    CopyLine(I, &base);
    if (TrimsPLineBetweenPoints(&base, &S, &Mg, mm) && sPLine::IsALine(&base)) {
      if (s > 0.0)
        OffsetByRows(&base, {{base.FirstVertex, m}, {base.LastVertex, 0.0}}, &line1);
      else
        CopyLine(&base, &line1);
    }
    sPLine::Drop(&base);
  } else if (type == 0 && n != 0) {
    return 0;  // one slip lane with any other new lane number: no line
  } else {
    CopyLine(I, &line1);
    TrimPolylineAtPoint(&line1, &Mg, true, true);
  }
  if (!sPLine::IsALine(&line1)) sPLine::Drop(&line1);
  // Line 2, between two slip lanes: from the road lane width R it widens
  // to the slip lane's own lane width, on U for one new lane (reaching the
  // outer lane width where the flare does), else on I (reaching the inner
  // lane width at Mg, or, for two new lanes, at the inner lane's share of
  // the way from S to Mg, starting where it leaves line 1).
  if (type != 0) {
    std::vector<OffsetRow> rows;
    if (n == 1) {
      CopyLine(U, &base);
      sPoint F{};
      sPLineVertex* atS = InsertsPLineVertexAtProjectedPoint(&base, &S, mm, nullptr, false);
      sPLineVertex* past = TwoOn(atS);
      sPLineVertex* atF = GetSlipLaneFlareLengthPoint(junction, arm, side, &F)
                              ? InsertsPLineVertexAtProjectedPoint(&base, &F, mm, nullptr, false)
                              : nullptr;
      rows = {{base.FirstVertex, -R * e}, {past, -R * e}, {atF, -general.OuterLaneWidth * e},
              {base.LastVertex, -general.OuterLaneWidth * e}};
    } else {
      CopyLine(I, &base);
      sPoint at = Mg;
      if (n == 2) {
        double fromS = 0.0, toMg = 0.0;
        sPoint q{};
        const double lanes = general.OuterLaneWidth + general.InnerLaneWidth;
        if (lanes > 0.0 && Project(I, S, &q, &fromS) && Project(I, Mg, &q, &toMg))
          PointAlong(I, fromS + (toMg - fromS) * general.OuterLaneWidth / lanes, &at);
      }
      sPLineVertex* atS = InsertsPLineVertexAtProjectedPoint(&base, &S, mm, nullptr, false);
      sPLineVertex* past = TwoOn(atS);
      sPLineVertex* third = InsertsPLineVertexAtProjectedPoint(&base, &at, mm, nullptr, false);
      const double start = n == 2 ? m : (R - s) * e;
      rows = {{base.FirstVertex, start}, {past, start}, {third, general.InnerLaneWidth * e},
              {base.LastVertex, general.InnerLaneWidth * e}};
    }
    OffsetByRows(&base, rows, &line2);
    sPLine::Drop(&base);
    sPoint cut{};
    if (n == 2 && sPLine::IsALine(&line2) && sPLine::IsALine(&line1) && FirstMeeting(&line2, &line1, &cut))
      TrimPolylineAtPoint(&line2, &cut, false, true);
    if (!sPLine::IsALine(&line2)) sPLine::Drop(&line2);
  }
  return sPLine::IsALine(&line1) || sPLine::IsALine(&line2) ? 1 : 0;
}

int32_t CheckSlipLaneGeometry(Junction* junction, JunctionArm* owner, JunctionArm* exitArm) {
  if (!junction || !owner || !exitArm) return 0;
  sPLine& E = owner->Entry.CalculatedLines.SlipLaneOuterDefinitionLine;
  sPLine& X = exitArm->Exit.CalculatedLines.SlipLaneOuterDefinitionLine;
  if (!E.LastVertex || !X.LastVertex) return 0;
  const double mm = Mm(junction);
  const double W = owner->SlipLane.General.InnerLaneWidth +
                   (owner->SlipLane.General.SlipLaneType != 0 ? owner->SlipLane.General.OuterLaneWidth : 0.0);
  const sPoint eEnd = E.LastVertex->Point, xEnd = X.LastVertex->Point;
  if (W > owner->SlipLane.Curve.MiddleRadius || Distance2D(&eEnd, &xEnd) > mm) {
    sPLine hits;
    Intersect2sPLines(&hits, &E, &X, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    std::vector<sPoint> near;
    for (const sPLineVertex* v = hits.FirstVertex; v; v = v->Next)
      if (std::fabs(v->x - eEnd.x) <= 2.0 * W && std::fabs(v->y - eEnd.y) <= 2.0 * W) near.push_back(v->Point);
    sPLine::Drop(&hits);
    if (near.empty()) {
      sPoint pe{}, px{};
      const bool found = ProjectWithin(&X, eEnd, W, &pe) && ProjectWithin(&E, xEnd, W, &px);
      if (found && Distance2D(&pe, &eEnd) <= 10.0 * mm && Distance2D(&px, &xEnd) <= 10.0 * mm) {
        // Both end where the nearer of the two ends lies.
        const sPoint target = Distance2DSQRD(&eEnd, &junction->Location) <= Distance2DSQRD(&xEnd, &junction->Location)
                                  ? eEnd
                                  : xEnd;
        // Both halves are trimmed, whichever of them was.
        const bool trimmedEntry = TrimPolylineAtPoint(&E, &target, true, true);
        const bool trimmedExit = TrimPolylineAtPoint(&X, &target, true, true);
        if (trimmedEntry || trimmedExit) return 1;
      }
    } else {
      // The first crossing more than 1 mm from the entry half's end; when
      // every crossing lies that close, the first.
      sPoint at = near.front();
      for (const sPoint& p : near)
        if (Distance2D(&p, &eEnd) > mm) {
          at = p;
          break;
        }
      const bool trimmedEntry = TrimPolylineAtPoint(&E, &at, true, true);
      const bool trimmedExit = TrimPolylineAtPoint(&X, &at, true, true);
      if (trimmedEntry || trimmedExit) return 1;
    }
  }
  const sPoint e2 = E.LastVertex->Point, x2 = X.LastVertex->Point;
  if (Distance2D(&e2, &x2) > mm) {
    sPoint mid{};
    CalcMidPt(&e2, &x2, &mid);
    sPLine::Add(&E, mid.x, mid.y, 0.0);
    sPLine::Add(&X, mid.x, mid.y, 0.0);
    return 1;
  }
  return 0;
}

int32_t CheckSlipLaneKerbJoin(Junction* junction, JunctionArm* owner, JunctionArm* exitArm) {
  if (!junction || !owner || !exitArm) return 0;
  const sPLine* a = &owner->Entry.CalculatedLines.SlipLaneInnerDefinitionLine;
  const sPLine* b = &exitArm->Exit.CalculatedLines.SlipLaneInnerDefinitionLine;
  if (sPLine::IsALine(a) && sPLine::IsALine(b)) {
    const sPoint ua = UnitVector(GetPolylineEndDirection(a, false));
    const sPoint ub = UnitVector(GetPolylineEndDirection(b, false));
    if (Dot(ua, ub) < kHeadOnDot) return 1;
  }
  Half entry, exit;
  entry.junction = exit.junction = junction;
  entry.owner = exit.owner = owner;
  if (a->LastVertex) AddWarning(entry, kTestSlipLaneInnerCurveEntry, a->LastVertex->Point);
  if (b->LastVertex) AddWarning(exit, kTestSlipLaneInnerCurveExit, b->LastVertex->Point);
  return 0;
}

void DropSlipLaneLines(JunctionArm* owner, JunctionArm* exitArm) {
  for (JunctionArm* arm : {owner, exitArm}) {
    if (!arm) continue;
    JunctionArmCalculatedLines& lines = arm == owner ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
    sPLine::Drop(&lines.OuterCurbLine);
    sPLine::Drop(&lines.SlipLaneInnerDefinitionLine);
    sPLine::Drop(&lines.SlipLaneOuterDefinitionLine);
    sPLine::Drop(&lines.SlipLaneIslandCurbLine);
    EmptyLaneLines(lines);
    sPLine::Drop(&arm->SurfaceConstruction.ConstructionElevatedSlipLaneOuterLine);
    sPLine::Drop(&arm->SurfaceConstruction.ConstructionElevatedSlipLaneInnerLine);
  }
}

bool HasSlipLaneEntryCurve(const Junction* junction, const JunctionArm* arm, int32_t side) {
  Half h;
  if (!Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h)) return false;
  return h.owner->Entry.CalculatedLines.SlipLaneInnerDefinitionLine.FirstVertex &&
         h.exitArm->Exit.CalculatedLines.SlipLaneInnerDefinitionLine.FirstVertex;
}

bool HasSlipLaneExitCurve(const Junction* junction, const JunctionArm* arm, int32_t side) {
  Half h;
  if (!Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h)) return false;
  return h.owner->Entry.CalculatedLines.SlipLaneOuterDefinitionLine.FirstVertex &&
         h.exitArm->Exit.CalculatedLines.SlipLaneOuterDefinitionLine.FirstVertex;
}

bool IsSlipLaneUsable(const Junction* junction, const JunctionArm* arm, int32_t side) {
  // Without a junction or an arm there is no slip lane to use.
  if (!junction || !arm) return false;
  Half h;
  if (!Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h)) return true;
  if (!JunctionArm::HasSlipLanes(h.owner)) return true;
  return HasSlipLaneEntryCurve(junction, arm, side) && HasSlipLaneExitCurve(junction, arm, side);
}

double GetSlipLaneTaperLength(const Junction* junction, const JunctionArm* arm, int32_t side) {
  Half h;
  return Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h) ? h.T : 0.0;
}

double GetSlipLaneTaperGripLength(const Junction* junction, const JunctionArm* arm, int32_t side) {
  Half h;
  return Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h) ? h.D : 0.0;
}

double GetSlipLaneFlareLength(const Junction* junction, const JunctionArm* arm, int32_t side) {
  Half h;
  return Resolve(const_cast<Junction*>(junction), const_cast<JunctionArm*>(arm), side, &h) ? h.F : 0.0;
}

bool RebuildSlipLaneAfterRead(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point) {
  Half h;
  if (!point || !Resolve(junction, arm, side, &h)) return false;
  if (!JunctionArm::HasSlipLanes(h.owner) || !JunctionArm::SlipLaneMiddleCurveIsArcOnly(h.owner)) return false;
  const JunctionArmCalculatedLines& e = h.owner->Entry.CalculatedLines;
  const JunctionArmCalculatedLines& x = h.exitArm->Exit.CalculatedLines;
  sPoint pe{}, px{};
  if (!Project(&e.SlipLaneOuterDefinitionLine, e.SLPointTE, &pe) ||
      !Project(&x.SlipLaneOuterDefinitionLine, x.SLPointTE, &px))
    return false;
  const sPoint ve = UnitVector(DirectionNear(&e.SlipLaneOuterDefinitionLine, pe));
  const sPoint vx = UnitVector(DirectionNear(&x.SlipLaneOuterDefinitionLine, px));
  const sPoint vxBack{-vx.x, -vx.y, 0.0};
  const sPoint veBack{-ve.x, -ve.y, 0.0};
  sPoint centre{}, start{}, mid{}, end{};
  double r = 0.0;
  bool through = false;
  const bool found = h.entry ? ArcFrom2PointVectorsUsingSmallestRad(&e.SLPointTE, &ve, &x.SLPointTE, &vxBack, &centre,
                                                                     &r, &start, &mid, &end, &through)
                             : ArcFrom2PointVectorsUsingSmallestRad(&x.SLPointTE, &vx, &e.SLPointTE, &veBack, &centre,
                                                                     &r, &start, &mid, &end, &through);
  if (found) *point = start;
  return false;
}
