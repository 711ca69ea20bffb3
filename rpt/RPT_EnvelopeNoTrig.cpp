// The no-trigonometry envelope algorithm: one side of a span decided by sign
// tests along the unit headings (far points) and against movement lines,
// with its own insertion, bridging and run removal, a pass over outline
// edges and the trimming of single-sided envelopes.
#include <math.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GlobalVariables.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "rpt/RPT_DrawContext.h"
#include "lib_geom.h"
#include "rpt/RPT_EnvelopeSides.h"

sPLineVertex* PlaceEnvelopePointVertex(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                                       int32_t after);

namespace {

// The unit headings of a point as direction vectors: one cosine and sine
// per unit and point instead of one per candidate.
void HeadingVectors(const PathHeader* path, const PathPoint* point, std::vector<sPoint>* out) {
  const int32_t units = std::max(UnitCountOf(path), 1);
  out->resize(static_cast<size_t>(units));
  for (int32_t i = 0; i < units; ++i) {
    // sincos gives the bits of std::cos and std::sin for about the work of one.
    double sine = 0;
    double cosine = 0;
    ::sincos(UnitLocationsOf(point)[i].Angle, &sine, &cosine);
    (*out)[static_cast<size_t>(i)] = sPoint{cosine, sine, 0};
  }
}

// A far point on the unit heading through the candidate: ahead of it in the
// direction of travel (along the heading, which points rearwards, when
// reversing; against it when driving forwards), or the opposite at the start.
void SetFarPoint(EnvelopeSide* work, const std::vector<sPoint>& headings, EnvelopePointLocation* c,
                 bool alongHeading) {
  const size_t unit = c->UnitIndex > 0 && static_cast<size_t>(c->UnitIndex) < headings.size()
                          ? static_cast<size_t>(c->UnitIndex)
                          : 0;
  const double length = alongHeading ? work->BridgeSquared : -work->BridgeSquared;
  c->FarPoint = sPoint{c->Position.x + length * headings[unit].x, c->Position.y + length * headings[unit].y,
                       c->Position.z};
}

// Whether a vertex lies beyond the candidate's position as seen from its far
// point, with the candidate's direction taken once for walks over many
// vertices (the arithmetic of IsPointAheadOfFiniteVectorLine).
struct BeyondTest {
  explicit BeyondTest(const EnvelopePointLocation* c)
      : At(c->Position),
        Dx(c->Position.x - c->FarPoint.x),
        Dy(c->Position.y - c->FarPoint.y),
        Degenerate(c->FarPoint.x == c->Position.x && c->FarPoint.y == c->Position.y) {}
  bool operator()(const sPLineVertex* vertex) const {
    return !Degenerate && !(Dx * (vertex->x - At.x) + Dy * (vertex->y - At.y) <= 0.0);
  }
  sPoint At;
  double Dx;
  double Dy;
  bool Degenerate;
};

bool Reaches(const sPLineVertex* from, const sPLineVertex* to, bool towardStart) {
  for (const sPLineVertex* v = from; v; v = towardStart ? v->Previous : v->Next)
    if (v == to) return true;
  return false;
}

}  // namespace

void BridgeEnvelopeGapNoTrig(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b) {
  // Most gaps are short and most calls find no moved candidate: both are
  // told here before anything else is asked.
  const bool longGap = a && b && a != b && work->Bridge > 0 && Distance2DSQRD(&a->Point, &b->Point) > work->BridgeSquared;
  const int32_t depth = longGap ? EnvelopeGapDepth(work, a, b) : 0;
  if (depth > 0) {
    SubdivideEnvelopeGap(work, a, b, depth);
    for (auto* c = static_cast<EnvelopePointLocation*>(work->Context->EnvelopeMovedPoints); c; c = c->MovedNext) {
      if (c->EnvelopeVertex == a && !c->Forward) {
        const BeyondTest beyond(c);
        sPLineVertex* at = a;
        while (at != b && at->Next && beyond(at)) at = at->Next;
        if (at != a) AttachEnvelopePoint(c, at);
      } else if (c->EnvelopeVertex == b && c->Forward) {
        const BeyondTest beyond(c);
        sPLineVertex* at = b;
        while (at != a && at->Previous && beyond(at)) at = at->Previous;
        if (at != b) AttachEnvelopePoint(c, at);
      }
    }
  }
  if (work->Context->EnvelopeMovedPoints) ClearMovedCandidates(work);
}

void RemoveEnvelopeRun(EnvelopeSide* work, sPLineVertex* start, sPLineVertex* end, int32_t towardStart) {
  if (!start || !end) return;
  // A run that does not lead to `end` is left alone rather than deleting to
  // the polyline's end.
  if (start != end && Reaches(start, end, towardStart != 0)) {
    sPLineVertex* neighbour = towardStart ? start->Next : start->Previous;
    sPLineVertex* last = towardStart ? end->Next : end->Previous;
    if (towardStart)
      DeleteEnvelopeRun(work, start, last, 1, neighbour, end);
    else
      DeleteEnvelopeRun(work, start, last, 0, end, neighbour);
  }
  BridgeEnvelopeGapNoTrig(work, end->Previous, end);
  BridgeEnvelopeGapNoTrig(work, end, end->Next);
}

sPLineVertex* AddEnvelopePointNoTrig(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                                     int32_t after, sPLineVertex* pendingRun) {
  sPLineVertex* vertex = PlaceEnvelopePointVertex(work, candidate, near, after);
  if (pendingRun) {
    RemoveEnvelopeRun(work, pendingRun, vertex, after);
  } else {
    BridgeEnvelopeGapNoTrig(work, vertex->Previous, vertex);
    BridgeEnvelopeGapNoTrig(work, vertex, vertex->Next);
  }
  return vertex;
}

namespace {

int32_t Sign(double value) { return fsign(value); }

// One candidate at one point (steps 3a-3d).
void TrackNoTrig(EnvelopeSide* work, PathPoint* point, const std::vector<sPoint>& headings,
                 EnvelopePointLocation* c, bool reversing) {
  EnvelopePointLocation* t = c->Twin;
  sPLineVertex* v = t->EnvelopeVertex;
  const sPoint previous = t->Position;
  c->Forward = t->Forward;
  c->FarPoint = t->FarPoint;
  TakeOverAttachment(c, t);
  c->Position = previous;
  if (!v) return;
  LocateEnvelopeCandidate(point, c);
  if (Distance2DSQRD(&previous, &c->Position) <= kEnvelopeUnmovedSquared) {
    c->Position = previous;
    return;
  }
  PlaceMovedCandidateNoTrig(work, c, v, previous, headings, reversing);
}

}  // namespace

void PlaceMovedCandidateNoTrig(EnvelopeSide* work, EnvelopePointLocation* c, sPLineVertex* v, const sPoint& previous,
                               const std::vector<sPoint>& headings, bool reversing) {
  c->Forward = reversing ? 1 : 0;
  SetFarPoint(work, headings, c, reversing);

  const int32_t o = work->Sign;
  sPLineVertex* stop = v;
  const BeyondTest beyond(c);
  while (stop && beyond(stop)) stop = reversing ? stop->Previous : stop->Next;
  // The movement line, always pointing towards the front of the unit.
  const sPoint& from = reversing ? c->Position : previous;
  const sPoint& to = reversing ? previous : c->Position;
  sPLineVertex* run = nullptr;
  for (sPLineVertex* w = v; w && w != stop;) {
    sPLineVertex* next = reversing ? w->Previous : w->Next;
    if (SideOfLine(&from, &to, &w->Point) == o) {
      if (!run) run = w;
    } else if (run) {
      RemoveEnvelopeRun(work, run, w, reversing ? 1 : 0);
      run = nullptr;
      next = reversing ? w->Previous : w->Next;
    }
    w = next;
  }
  bool outside = !stop;
  if (stop && SideOfLine(&from, &to, &stop->Point) == o) {
    outside = (!stop->Previous || SideOfLine(&stop->Point, &stop->Previous->Point, &c->Position) == o) &&
              (!stop->Next || SideOfLine(&stop->Next->Point, &stop->Point, &c->Position) == o);
  }
  if (outside) {
    AddEnvelopePointNoTrig(work, c, stop, reversing ? 1 : 0, run);
    return;
  }
  AttachEnvelopePoint(c, stop);
  if (run) RemoveEnvelopeRun(work, run, stop, reversing ? 1 : 0);
}

namespace {

// Whether the steering or an articulation changed its sign since the point
// before.
bool TurnSignsChanged(const PathHeader* path, const PathPoint* point) {
  const PathPoint* before = PreviousPoint(point);
  if (!before) return false;
  if (Sign(before->PhysicalSteeringAngle) != Sign(point->PhysicalSteeringAngle)) return true;
  const UnitLocation* a = UnitLocationsOf(before);
  const UnitLocation* b = UnitLocationsOf(point);
  for (int32_t i = 1; i < UnitCountOf(path); ++i)
    if (Sign(modAngle(a[i - 1].Angle - a[i].Angle)) != Sign(modAngle(b[i - 1].Angle - b[i].Angle))) return true;
  return false;
}

// The side a unit turns to: minus the sign of the steering for the first
// unit (positive steering turns left), for the others the sign of their
// articulation to the unit before (this unit's heading less the other's),
// so that a turn to the left gives -1 on every unit.
int32_t UnitTurnSign(const PathHeader* path, const PathPoint* point, int32_t unit) {
  if (unit <= 0 || unit >= UnitCountOf(path)) return -Sign(point->PhysicalSteeringAngle);
  const UnitLocation* l = UnitLocationsOf(point);
  return Sign(modAngle(l[unit].Angle - l[unit - 1].Angle));
}

// An outline edge's line from z to a, taken once, and its tests on an
// envelope vertex (the arithmetic of IsClosestPointWithinFiniteLine and
// SideOfLine): whether the vertex's foot lies within the edge, and whether
// the vertex lies beyond the edge on the side's outer side.
struct EdgeLine {
  EdgeLine(const EnvelopePointLocation* a, const EnvelopePointLocation* z, int32_t side)
      : Zp(z->Position),
        Ap(a->Position),
        Point(Zp.x == Ap.x && Zp.y == Ap.y),
        Dx(Ap.x - Zp.x),
        Dy(Ap.y - Zp.y),
        Turn(side > 0 ? 1.0 : -1.0) {}
  // The side is +1 or -1: a vertex lies beyond the edge when the cross
  // product, turned to that side, is positive. Both ends' tests are made on
  // every vertex, without branches: the pass meets tens of vertices an edge.
  void Test(const sPLineVertex* p, bool* within, bool* beyond) const {
    const double px = p->x - Zp.x;
    const double py = p->y - Zp.y;
    const double fromZ = Dx * px + Dy * py;
    const double fromA = Dx * (p->x - Ap.x) + Dy * (p->y - Ap.y);
    *within = Point ? (p->x == Zp.x) & (p->y == Zp.y) : (fromZ >= 0.0) & (fromA <= 0.0);
    const double cross = Dx * py - px * Dy;
    *beyond = Turn * cross > 0.0;
  }
  sPoint Zp;
  sPoint Ap;
  bool Point;
  double Dx;
  double Dy;
  double Turn;
};

// The runs of vertices inside an edge, met in order from the edge's first
// end: a run ends at the next vertex outside, or at the edge's other end.
struct EdgeRuns {
  // Whether the vertex ends a run (which starts at Run).
  bool Meet(sPLineVertex* p, const EdgeLine& line) {
    bool within = false;
    bool beyond = false;
    line.Test(p, &within, &beyond);
    const bool outside = beyond | (!within & FootWithin);
    FootWithin |= within;
    if (!outside) {
      if (!Run) Run = p;
      return false;
    }
    return Run != nullptr;
  }
  bool FootWithin = false;
  sPLineVertex* Run = nullptr;
};

void RemoveEdgeRun(EnvelopeSide* work, sPLineVertex* run, sPLineVertex* end) {
  if (run->Previous) run->Previous->UserData1 = 0;
  RemoveEnvelopeRun(work, run, end, 0);
}

// How far the edge pass walks ahead of the end of an edge that came first
// last time before it leaves the question of which end is first to
// FirstAlongEnvelopeLooking.
constexpr int32_t kEdgeWalkReach = 256;

}  // namespace

// The edge pass (step 4b) over one outline edge.
void EnvelopeEdgeNoTrig(EnvelopeSide* work, EnvelopePointLocation* u) {
  EnvelopePointLocation* x = u->NextOfUnit;
  if (!u->EnvelopeVertex || !x->EnvelopeVertex || u->EnvelopeVertex == x->EnvelopeVertex) return;
  // Which end comes first rarely changes from one point to the next. The
  // walk ahead of the end that came first last time, to the other end, is
  // the pass itself: the vertices are tested on the way and the runs
  // removed, in the same order, once the other end is reached (a removal
  // only deletes behind the vertex that ends its run and inserts next to it,
  // so it neither moves nor changes a vertex the walk has yet to test).
  {
    EnvelopePointLocation* f = u->NextOfUnitFirst ? x : u;
    EnvelopePointLocation* g = f == u ? x : u;
    const EdgeLine line(f, g, work->Sign);
    EdgeRuns runs;
    std::vector<sPLineVertex*>& ends = work->EdgeRunEnds;  // run start, run end, ...
    ends.clear();
    const sPLineVertex* target = g->EnvelopeVertex;
    int32_t walked = 0;
    for (sPLineVertex* p = f->EnvelopeVertex->Next; p && walked < kEdgeWalkReach; p = p->Next, ++walked) {
      if (p == target) {
        for (size_t i = 0; i < ends.size(); i += 2) RemoveEdgeRun(work, ends[i], ends[i + 1]);
        if (runs.Run) RemoveEdgeRun(work, runs.Run, p);
        return;
      }
      if (runs.Meet(p, line)) {
        ends.push_back(runs.Run);
        ends.push_back(p);
        runs.Run = nullptr;
      }
    }
  }
  EnvelopePointLocation* first = FirstAlongEnvelopeLooking(u, x, u->NextOfUnitFirst != 0);
  if (!first) return;
  u->NextOfUnitFirst = u->Twin->NextOfUnitFirst = first == x ? 1 : 0;
  EnvelopePointLocation* a = first;
  EnvelopePointLocation* z = first == u ? x : u;
  sPLineVertex* end = z->EnvelopeVertex;
  const EdgeLine line(a, z, work->Sign);
  EdgeRuns runs;
  for (sPLineVertex* p = a->EnvelopeVertex->Next; p && p != end;) {
    sPLineVertex* next = p->Next;
    if (runs.Meet(p, line)) {
      RemoveEdgeRun(work, runs.Run, p);
      runs.Run = nullptr;
    }
    p = next;
  }
  if (runs.Run && end) RemoveEdgeRun(work, runs.Run, end);
}

namespace {

void EdgePassNoTrig(EnvelopeSide* work, EnvelopePointLocation* list, PathPoint* point, bool last) {
  const PathHeader* path = work->Path;
  if (last)
    for (sPLineVertex* v = work->Line->FirstVertex; v; v = v->Next) v->UserData1 = 1;
  const bool all = last || path->VerticalClearance || !path->SpineVehicle ||
                   path->SpineVehicle->ArrangementCode != 1 || TurnSignsChanged(path, point);
  for (EnvelopePointLocation* u = list; u; u = u->Next) {
    if (!u->NextOfUnit) continue;
    if (!all) {
      if (!u->OnCutinBand) continue;
      const int32_t turn = UnitTurnSign(path, point, u->UnitIndex);
      if (u->CutinSide != 0 && turn != 0 && turn != u->CutinSide) continue;
    }
    EnvelopeEdgeNoTrig(work, u);
  }
}

// Single side only: cuts the line where the kept stretch ends. Without
// outline edges the stretch is the trace left behind, up to the vertices the
// candidates still hold at the span's last point.
void TrimSingleSide(EnvelopeSide* work, bool reversing) {
  auto kept = [work](const sPLineVertex* v) { return work->HasEdges ? v->UserData1 != 0 : v->UserPtr == nullptr; };
  sPLineVertex* v = reversing ? work->Line->LastVertex : work->Line->FirstVertex;
  while (v && kept(v)) v = reversing ? v->Previous : v->Next;
  while (v) {
    sPLineVertex* next = reversing ? v->Previous : v->Next;
    while (auto* c = static_cast<EnvelopePointLocation*>(v->UserPtr)) DetachEnvelopePoint(c);
    DropsPLineVertex(v);
    v = next;
  }
}

}  // namespace

// A small cross-hair of the candidate drawing: a circle with a bar of twice
// its radius, horizontal or vertical.
int32_t DrawEnvelopeCross(DoFuncData* context, const sPoint* at, double radius, int32_t vertical) {
  context->PrimitiveKind = kPrimitiveCircle;
  context->CircleCentre = *at;
  context->CircleRadius = radius;
  const int32_t status = EmitContextPrimitive(context);
  if (status != 1) return status;
  const sPoint a{at->x - (vertical ? 0 : radius), at->y - (vertical ? radius : 0), at->z};
  const sPoint b{at->x + (vertical ? 0 : radius), at->y + (vertical ? radius : 0), at->z};
  return EmitLineSegment(context, &a, &b);
}

// Diagnostics: every candidate of a list in a colour of its own, joined to
// its vertex, with its last movement, crosses at both and its number.
int32_t DrawEnvelopeCandidates(EnvelopeSide* work, EnvelopePointLocation* list) {
  DoFuncData* context = work->Context;
  if (!context->EmitPrimitive) return 1;
  const double width = work->Path && work->Path->SpineVehicle ? work->Path->SpineVehicle->OverallWidth : 0.0;
  EntityAttribDetails attributes{};
  if (context->CurrentAttributes) attributes = *context->CurrentAttributes;
  EntityAttribDetails* saved = context->CurrentAttributes;
  context->CurrentAttributes = &attributes;
  int32_t status = 1;
  for (EnvelopePointLocation* c = list; c && status == 1; c = c->Next) {
    sPLineVertex* vertex = c->EnvelopeVertex;
    if (!vertex) break;
    attributes.RGB = NextRGBColourFromColourWheel(attributes.RGB);
    status = EmitLineSegment(context, &vertex->Point, &c->Position);
    const sPoint& previous = c->Twin->Position;
    if (status == 1 && Distance2DSQRD(&previous, &c->Position) > 0) {
      sPoint along;
      VectorEnd(&c->Position, width, CalcAngle(&previous, &c->Position), &along);
      status = EmitLineSegment(context, &c->Position, &along);
    }
    if (status == 1) status = DrawEnvelopeCross(context, &vertex->Point, width / 33, 0);
    if (status == 1) status = DrawEnvelopeCross(context, &c->Position, width / 33, 1);
    if (status == 1) {
      std::u16string number;
      for (char digit : std::to_string(c->SequenceNumber)) number += static_cast<char16_t>(digit);
      context->PrimitiveKind = kPrimitiveText;
      context->TextPosition = context->TextAlignPoint = c->Position;
      context->TextHeight = 0.125 * width;
      context->TextWidth = 0;
      context->TextAngle = 0;
      context->TextString = number.c_str();
      status = EmitContextPrimitive(context);
      context->TextString = nullptr;
    }
  }
  context->CurrentAttributes = saved;
  return status;
}

namespace {

// Outline points reach the neutral pose through polar offsets and a half
// turn, which leave a coordinate that is 0, or equal for two points, in the
// unit's frame a few units in its last places off: differences within that
// rounding count as none, so that an edge across the unit keeps one x and a
// point on the unit's axis no side.
constexpr double kPoseRounding = 1e-12;

double PoseMagnitude(const sPoint& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

bool SameNeutralX(const sPoint& a, const sPoint& b) {
  return std::fabs(a.x - b.x) <= kPoseRounding * std::max(PoseMagnitude(a), PoseMagnitude(b));
}

int32_t NeutralSideOf(const sPoint& p) {
  return std::fabs(p.y) <= kPoseRounding * PoseMagnitude(p) ? 0 : fsign(p.y);
}

}  // namespace

// Marks the candidates whose edge to the next of their unit lies in the
// unit's cut-in band, with the side the band's cut-in comes from.
void MarkEnvelopeCutinBand(EnvelopeSide* work, PathPoint* start, int32_t direction) {
  PathHeader* path = work->Path;
  if (!work->HasEdges || !path || !path->ScratchPoint) return;
  PathModel* pathModel = start->Section ? start->Section->Model : FirstModel(path);
  const UnitLocation* pose = UnitLocationsOf(path->ScratchPoint);
  int32_t cachedUnit = -2;
  double largest = 0;
  double smallest = 0;
  for (EnvelopePointLocation* c = work->Lists[0]; c; c = c->Next) {
    EnvelopePointLocation* n = c->NextOfUnit;
    if (!n || c->UnitIndex < 0 || c->UnitIndex >= UnitCountOf(path)) continue;
    if (SameNeutralX(c->Position, n->Position)) continue;
    if (c->UnitIndex != cachedUnit) {
      largest = smallest = 0;
      CalcMinAndMaxCutinOffset(path, pathModel, direction, c->UnitIndex, &largest, &smallest);
      cachedUnit = c->UnitIndex;
    }
    const double x = pose[c->UnitIndex].Point.x;
    const double low = x - largest - work->Step;
    const double high = x - smallest + work->Step;
    const double minX = std::min(c->Position.x, n->Position.x);
    const double maxX = std::max(c->Position.x, n->Position.x);
    // An edge that ends exactly at an end of the band reaches into it; the
    // pose's rounding must not push it out.
    const double rounding =
        kPoseRounding * std::max({std::fabs(minX), std::fabs(maxX), std::fabs(low), std::fabs(high)});
    if (high < minX - rounding || maxX < low - rounding) continue;
    const int32_t sy = NeutralSideOf(c->Position);
    const int32_t cutinSide = sy == NeutralSideOf(n->Position) ? -sy : 0;
    c->OnCutinBand = c->Twin->OnCutinBand = 1;
    c->CutinSide = c->Twin->CutinSide = cutinSide;
  }
}

namespace {

// One or both sides of a span, stepped together from point to point: the
// sides share nothing but the path, each keeps its own candidates, records
// and polyline, so each comes out as it would alone, while every path point
// is read once for both and its unit headings turned once.
int32_t CalcEnvelopeSidesNoTrig(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                                const int32_t* sides, int32_t count, int32_t direction) {
  if (!context || !model || !start) return 1;
  EnvelopeSide work[2];
  struct Release {
    EnvelopeSide* Work = nullptr;
    ~Release() {
      if (Work) EndEnvelopeSide(Work);
    }
  } release[2];
  for (int32_t i = 0; i < count; ++i) {
    if (BeginEnvelopeSide(&work[i], context, model, start, sides[i]) != 1) return -1;
    release[i].Work = &work[i];
  }
  PathHeader* path = work[0].Path;
  if (!end) end = LastPoint(path);
  const bool reversing = direction == 1;
  for (int32_t i = 0; i < count; ++i) MarkEnvelopeCutinBand(&work[i], start, direction);

  std::vector<sPoint> headings;
  HeadingVectors(path, start, &headings);
  for (int32_t i = 0; i < count; ++i) {
    for (EnvelopePointLocation* c = work[i].Lists[0]; c; c = c->Next) {
      LocateEnvelopeCandidate(start, c);
      SetFarPoint(&work[i], headings, c, !reversing);
      AddEnvelopePointNoTrig(&work[i], c, nullptr, 0, nullptr);
    }
  }
  const int32_t limit = Settings ? Settings->EnvelopeDiagnosisPointLimit : 0;
  const int32_t flags = Settings ? Settings->EnvelopeDiagnosisFlags : 0;
  int32_t current = 1;
  int32_t processed = 0;
  // Every side steps through the same points: the stepping depends on the
  // path's fast drawing only.
  for (PathPoint* point = NextEnvelopeStep(&work[0], start, end); point;
       point = NextEnvelopeStep(&work[0], point, end), current ^= 1) {
    if (limit > 0 && processed >= limit) break;
    ++processed;
    HeadingVectors(path, point, &headings);
    const bool last = point == end || !NextPoint(point);
    for (int32_t i = 0; i < count; ++i) {
      for (EnvelopePointLocation* c = work[i].Lists[current]; c; c = c->Next)
        TrackNoTrig(&work[i], point, headings, c, reversing);
      if (work[i].HasEdges && !(flags & 0x20)) EdgePassNoTrig(&work[i], work[i].Lists[current], point, last);
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if ((sides[i] == 3 && (flags & 0x40)) || (sides[i] == 2 && (flags & 0x80)))
      DrawEnvelopeCandidates(&work[i], work[i].Lists[current ^ 1]);
    if (context->EnvelopeSides != 0) TrimSingleSide(&work[i], reversing);
  }
  return 1;
}

}  // namespace

int32_t CalcEnvelopeSideNoTrig(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                               int32_t side, int32_t direction) {
  return CalcEnvelopeSidesNoTrig(context, model, start, end, &side, 1, direction);
}

int32_t CalcEnvelopeBothSidesNoTrig(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                                    int32_t direction) {
  const int32_t sides[] = {2, 3};
  return CalcEnvelopeSidesNoTrig(context, model, start, end, sides, 2, direction);
}
