// The levels of a slip lane's three lines: the inner (offside) line, the
// outer (nearside) line and the outer kerb.
//
// Each line runs from the owning arm's entry side round to the next arm's
// exit side. The inner line takes the levels of the arm's outer edge where
// it runs beside it, and at the middle the roundel's level at the
// circulatory edge (with the adjustments the user gives), linear in
// chainage between. The outer line and kerb fall from the centre line by
// cross slopes that change over given transition distances: the arm's
// crown slope beside the arm, the slip lane's region slope after the
// merge, its curve slope round the curve and the middle slope at the joint.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineLevels.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Validate.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

bool Belongs(const sPLine* line, const sPLineVertex* v) { return v && line && v->Owner == line->VertexList(); }

double Mm(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

// A cross slope as the calculation uses it: none while surface levels are off.
double Slope(const Junction* junction, double slope) {
  return (junction->Surface.LevelFlags & kSurfaceLevelsOn) ? slope : 0.0;
}

const JunctionArmSlipLaneElevations& Levels(const JunctionArm* arm) { return arm->SlipLane.Elevations; }

// The arm that owns the slip lane a side belongs to: the arm itself for
// its entry, its preceding entry arm for its exit.
const JunctionArm* Owner(const Junction* junction, const JunctionArm* arm, bool entry) {
  return entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
}

void AddSlipLaneWarning(Junction* junction, const JunctionArm* arm, int16_t test, const sPoint& at) {
  JunctionRoundabout* r = AsRoundabout(junction);
  LinkedList* pending = r ? &r->UnfiledWarnings : &junction->Warnings;
  AddWarningSymbol(pending, 0, test, static_cast<int16_t>(arm->ArmIndex), 0, sCharPtr(arm->Name), nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &at, nullptr, &junction->HostData, nullptr);
}

sPoint Flat(const sPoint& p) { return sPoint{p.x, p.y, 0.0}; }

double Chainage(const sPLineVertex* v) { return v->Station; }

// The vertex `distance` along the line from the vertex (backwards for a
// negative distance), inserted unless one lies within the tolerance.
sPLineVertex* VertexAtChainageOffset(sPLine* line, sPLineVertex* vertex, double distance, double tolerance) {
  if (!Belongs(line, vertex)) return nullptr;
  if (std::fabs(distance) <= tolerance) return vertex;
  sPLineVertex* made = nullptr;
  if (!InsertsPLineVertexAtStationOffset(line, vertex, distance, tolerance, &made)) return nullptr;
  return made;
}

}  // namespace

double SlipLaneWidth(const JunctionArm* arm) {
  if (!arm) return 0.0;
  const JunctionArmSlipLaneGeneral& g = arm->SlipLane.General;
  return g.SlipLaneType != 0 ? g.InnerLaneWidth + g.OuterLaneWidth : g.InnerLaneWidth;
}

bool AssignVertexChainages(sPLine* line) {
  if (!line) return false;
  double station = 0.0;
  for (sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    if (v->Previous) station += VertexSegmentLength(v->Previous, v);
    v->Station = station;
  }
  return true;
}

bool GetRoundelEdgeLevel(Junction* junction, const sPoint* point, double* level) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !point || !level) return false;
  const double radius =
      r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->InsideLaneOffset + CalculateCirculatoryWidth(junction);
  const sPoint from = Flat(*point);
  const sPoint centre = Flat(junction->Location);
  sPoint cuts[2] = {};
  bool onLine[2] = {};
  const int32_t n = IntersectLineAndCircle(&from, &centre, &centre, radius, cuts, onLine);
  if (n <= 0) return false;
  const sPoint& cut = n == 2 && Distance2D(&cuts[1], &from) < Distance2D(&cuts[0], &from) ? cuts[1] : cuts[0];
  *level = CalcElevationOnRoundelPoint(junction, &cut, 0);
  return true;
}

namespace {

// The reference line's vertices in runs with their boxes. A vertex levelled
// from the reference takes its foot on the section of the reference inside
// a square window about it: from the first vertex in the window to the last
// one (the segments either side of a lone vertex). The runs find that
// section without visiting every vertex of the reference for every vertex
// levelled, and give the same section a walk from either end gives; the
// foot on it is found through the reference's segment runs, which pass over
// the segments far from the last foot.
class ReferenceWindows {
 public:
  explicit ReferenceWindows(const sPLine* reference) : feet_(reference, nullptr, nullptr) {
    for (const sPLineVertex* v = reference ? reference->FirstVertex : nullptr; v; v = v->Next) {
      if (vertices_.size() % kRun == 0) runs_.push_back(Box{v->x, v->y, v->x, v->y});
      Box& b = runs_.back();
      b.minX = std::fmin(b.minX, v->x);
      b.minY = std::fmin(b.minY, v->y);
      b.maxX = std::fmax(b.maxX, v->x);
      b.maxY = std::fmax(b.maxY, v->y);
      vertices_.push_back(v);
    }
    for (size_t r = 0; r < runs_.size(); ++r) {
      if (r % kGroup == 0) groups_.push_back(runs_[r]);
      Box& g = groups_.back();
      g.minX = std::fmin(g.minX, runs_[r].minX);
      g.minY = std::fmin(g.minY, runs_[r].minY);
      g.maxX = std::fmax(g.maxX, runs_[r].maxX);
      g.maxY = std::fmax(g.maxY, runs_[r].maxY);
    }
  }

  // The foot of the line's vertex on the section inside the window about
  // it, its level read off the reference; false when no vertex of the
  // reference lies in the window.
  bool ProjectNear(const sPLine* line, const sPLineVertex* q, double window, sPoint* p) {
    size_t first = 0, last = 0;
    return Section(q->Point, window, &first, &last) && feet_.ProjectVertex(line, q, first, last, true, p);
  }

 private:
  // The positions of the first and last vertices of the section inside the
  // window point +- half; false when no vertex lies in it.
  bool Section(const sPoint& point, double half, size_t* first, size_t* last) const {
    const Box w{point.x - half, point.y - half, point.x + half, point.y + half};
    const int32_t runs = static_cast<int32_t>(runs_.size());
    const int32_t groups = static_cast<int32_t>(groups_.size());
    // A group's box holds its runs' boxes: a group that misses the window
    // has no run that meets it, and is passed over whole.
    int32_t from = -1, to = -1;
    for (int32_t g = 0; g < groups && from < 0; ++g) {
      if (!Overlap(groups_[static_cast<size_t>(g)], w)) continue;
      for (int32_t r = g * kGroup; r < std::min(runs, (g + 1) * kGroup) && from < 0; ++r)
        if (Meets(r, w))
          for (size_t i = Start(r); i < End(r); ++i)
            if (Inside(vertices_[i], w)) {
              from = static_cast<int32_t>(i);
              break;
            }
    }
    if (from < 0) return false;
    for (int32_t g = groups - 1; g >= 0 && to < 0; --g) {
      if (!Overlap(groups_[static_cast<size_t>(g)], w)) continue;
      for (int32_t r = std::min(runs, (g + 1) * kGroup) - 1; r >= g * kGroup && to < 0; --r)
        if (Meets(r, w))
          for (size_t i = End(r); i-- > Start(r);)
            if (Inside(vertices_[i], w)) {
              to = static_cast<int32_t>(i);
              break;
            }
    }
    size_t a = static_cast<size_t>(from), b = static_cast<size_t>(to);
    if (a == b) {
      if (a > 0) --a;
      if (b + 1 < vertices_.size()) ++b;
    }
    *first = a;
    *last = b;
    return true;
  }

  static constexpr size_t kRun = 16;
  static constexpr int32_t kGroup = 8;  // runs a group
  struct Box {
    double minX, minY, maxX, maxY;
  };
  static bool Inside(const sPLineVertex* v, const Box& w) {
    return w.minX <= v->x && v->x <= w.maxX && w.minY <= v->y && v->y <= w.maxY;
  }
  static bool Overlap(const Box& b, const Box& w) {
    return b.minX <= w.maxX && w.minX <= b.maxX && b.minY <= w.maxY && w.minY <= b.maxY;
  }
  bool Meets(int32_t r, const Box& w) const { return Overlap(runs_[static_cast<size_t>(r)], w); }
  static size_t Start(int32_t r) { return static_cast<size_t>(r) * kRun; }
  size_t End(int32_t r) const { return std::min(vertices_.size(), Start(r) + kRun); }

  std::vector<const sPLineVertex*> vertices_;
  std::vector<Box> runs_;
  std::vector<Box> groups_;
  sPLineSectionFeet feet_;
};

}  // namespace

namespace {

// Each vertex from first to last levelled from its foot in the window about
// it, the slope changing linearly in chainage from start to end. The
// windows' reference is left as it is, so one set of windows serves every
// stretch levelled from it.
bool LevelFromWindows(ReferenceWindows* windows, double startSlope, double endSlope, double window, sPLine* line,
                      sPLineVertex* first, sPLineVertex* last) {
  const double D = Chainage(last) - Chainage(first);
  for (sPLineVertex* q = first; q; q = q->Next) {
    // Over no distance the slope stays at its start.
    const double slope = D != 0.0 ? startSlope + (endSlope - startSlope) * (Chainage(q) - Chainage(first)) / D
                                  : startSlope;
    sPoint p{};
    if (windows->ProjectNear(line, q, window, &p))
      q->z = p.z - Distance2D(&q->Point, &p) * slope;
    if (q == last) return true;
  }
  return false;
}

// Each vertex from first to last levelled from the reference's foot that
// `project` finds for it, falling by the slope with the distance from it.
template <typename Project>
bool LevelAcross(double slope, sPLine* line, sPLineVertex* first, sPLineVertex* last, Project project) {
  if (!line || !Belongs(line, first) || !Belongs(line, last)) return false;
  if (first == last) return true;
  for (sPLineVertex* q = first; q; q = q->Next) {
    sPoint p{};
    if (project(q, &p)) q->z = p.z - Distance2D(&q->Point, &p) * slope;
    if (q == last) return true;
  }
  return false;
}

// ProjectLevelsWithCrossSlope without a section, through given windows.
bool LevelWithCrossSlope(ReferenceWindows* windows, double slope, double window, sPLine* line, sPLineVertex* first,
                         sPLineVertex* last) {
  return LevelAcross(slope, line, first, last,
                     [&](const sPLineVertex* q, sPoint* p) { return windows->ProjectNear(line, q, window, p); });
}

// ProjectLevelsWithCrossSlope on a section of the reference, through its
// given feet: the vertices walk along the reference, each foot looked for
// first beside the last.
bool LevelWithSectionFeet(sPLineSectionFeet* feet, double slope, sPLine* line, sPLineVertex* first,
                          sPLineVertex* last) {
  return LevelAcross(slope, line, first, last,
                     [&](const sPLineVertex* q, sPoint* p) { return feet->ProjectVertex(line, q, true, p); });
}

// ProjectLevelsWithVaryingCrossSlope through given windows.
bool LevelWithVaryingCrossSlope(ReferenceWindows* windows, double startSlope, double endSlope, double window,
                                sPLine* line, sPLineVertex* first, sPLineVertex* last) {
  if (!line || !Belongs(line, first) || !Belongs(line, last)) return false;
  return LevelFromWindows(windows, startSlope, endSlope, window, line, first, last);
}

}  // namespace

bool ProjectLevelsWithCrossSlope(const sPLine* reference, double slope, double window, const sPLineVertex* from,
                                 const sPLineVertex* to, sPLine* line, sPLineVertex* first, sPLineVertex* last) {
  if (!reference || !line || !Belongs(line, first) || !Belongs(line, last)) return false;
  if (first == last) return true;
  if (!from && !to) {
    ReferenceWindows windows(reference);
    return LevelWithCrossSlope(&windows, slope, window, line, first, last);
  }
  sPLineSectionFeet feet(reference, from, to);
  return LevelWithSectionFeet(&feet, slope, line, first, last);
}

bool ProjectLevelsWithVaryingCrossSlope(const sPLine* reference, double startSlope, double endSlope, double window,
                                        sPLine* line, sPLineVertex* first, sPLineVertex* last) {
  if (!reference || !line || !Belongs(line, first) || !Belongs(line, last)) return false;
  ReferenceWindows windows(reference);
  return LevelFromWindows(&windows, startSlope, endSlope, window, line, first, last);
}

namespace {

// The vertex of the line across from the point on the reference line.
bool OppositeVertex(Junction* junction, const JunctionArm* owner, const sPoint& P, bool entry,
                    const sPLine* reference, sPLine* line, sPLineVertex** out) {
  const double w = SlipLaneWidth(owner);
  if (!(w > 0.0) || !sPLine::IsALine(reference) || !sPLine::IsALine(line)) return false;
  sPoint F{};
  sPLineVertex* V = nullptr;
  const sPoint at = Flat(P);
  if (!ProjectPointOntoPolylineOrNearVertexNear(reference, &at, false, 4.0 * w, &F, &V) || !V) return false;
  const sPLineVertex* segment = entry ? (V->Previous ? V->Previous : V) : (V->Next && V->Next->Next ? V->Next : V);
  sPoint n{};
  if (!PolylineSegmentNormal(segment, true, true, &n)) return false;
  const double length = std::hypot(n.x, n.y);
  if (!(length > 0.0)) return false;
  n = sPoint{n.x / length, n.y / length, 0.0};
  const sPoint a{F.x - 2.0 * w * n.x, F.y - 2.0 * w * n.y, 0.0};
  const sPoint b{F.x + 2.0 * w * n.x, F.y + 2.0 * w * n.y, 0.0};
  sPLine hits;
  const int32_t count = IntersectsPLineAndLineNearPoint(&hits, line, &a, &b, false, &F, 4.0 * w);
  sPoint nearest{};
  const bool found = count > 0 && FindNearestIntersectPointInList(&hits, count, &F, &nearest, nullptr);
  hits.Drop();
  if (!found) return false;
  *out = InsertsPLineVertexAtProjectedPoint(line, &nearest, 0.1 * Mm(junction), nullptr, true);
  return *out != nullptr;
}

const JunctionArmCalculatedLines& SideLines(const JunctionArm* arm, bool entry) {
  return entry ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
}

}  // namespace

bool FindSlipLaneMergeVertex(Junction* junction, JunctionArm* arm, bool entry, const sPLine* reference, sPLine* line,
                             sPLineVertex** vertex) {
  if (!junction || !arm || !vertex) return false;
  *vertex = nullptr;
  const JunctionArm* owner = Owner(junction, arm, entry);
  if (!owner) return false;
  return OppositeVertex(junction, owner, SideLines(arm, entry).SLPointMerge, entry, reference, line, vertex);
}

bool FindSlipLaneCurveVertex(Junction* junction, JunctionArm* arm, bool entry, const sPLine* reference, sPLine* line,
                             sPLineVertex** vertex) {
  if (!junction || !arm || !vertex) return false;
  *vertex = nullptr;
  const JunctionArm* owner = Owner(junction, arm, entry);
  if (!owner) return false;
  const JunctionArmCalculatedLines& lines = SideLines(arm, entry);
  const sPoint& P = JunctionArm::SlipLaneMiddleCurveIsArcOnly(arm) ? lines.SLMiddleArcStart : lines.SLPointTE;
  return OppositeVertex(junction, owner, P, entry, reference, line, vertex);
}

bool InsertSlipLaneTransitionVertex(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                    sPLineVertex* vertex, sPLineVertex** out, bool forwards) {
  if (!junction || !arm || !out) return false;
  *out = nullptr;
  const JunctionArm* owner = Owner(junction, arm, entry);
  if (!owner || !Belongs(line, vertex)) return false;
  const double d = entry ? Levels(owner).EntryTranstionDistance
                         : (forwards ? 1.0 : -1.0) * Levels(owner).ExitTranstionDistance;
  *out = VertexAtChainageOffset(line, vertex, d, 0.1 * Mm(junction));
  return *out != nullptr;
}

bool InsertSlipLaneCurveTransitionVertex(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                         sPLineVertex* vertex, sPLineVertex** out, bool forwards) {
  if (!junction || !arm || !out) return false;
  *out = nullptr;
  const JunctionArm* owner = Owner(junction, arm, entry);
  if (!owner || !Belongs(line, vertex)) return false;
  const double d = entry ? -Levels(owner).EntryCurveTranstionDistance
                         : (forwards ? 1.0 : -1.0) * Levels(owner).ExitCurveTranstionDistance;
  *out = VertexAtChainageOffset(line, vertex, d, 0.1 * Mm(junction));
  return *out != nullptr;
}

bool CheckSlipLaneTransitionSpace(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                  sPLineVertex* merge, sPLineVertex* curve, bool report) {
  const JunctionArm* owner = junction && arm ? Owner(junction, arm, entry) : nullptr;
  if (!owner || !Belongs(line, merge) || !Belongs(line, curve)) return false;
  const JunctionArmSlipLaneElevations& e = Levels(owner);
  const double space = entry ? Chainage(curve) - Chainage(merge) : Chainage(merge) - Chainage(curve);
  const double needed = entry ? e.EntryCurveTranstionDistance + e.EntryTranstionDistance
                              : e.ExitCurveTranstionDistance + e.ExitTranstionDistance;
  // Both transitions must fit with room to spare: a sum that uses up the
  // space exactly is refused.
  if (space > needed) return true;
  if (report) AddSlipLaneWarning(junction, arm, entry ? kTestSlipLaneEntryTransitions : kTestSlipLaneExitTransitions,
                                 curve->Point);
  return false;
}

namespace {

// The vertex of the centre line nearest the junction's centre, where the
// stretch levelled from it on each half ends (null for an empty line).
sPLineVertex* CentreLineVertexNearestCentre(const Junction* junction, const sPLine* P3) {
  sPLineVertex* V = nullptr;
  if (junction && P3) MinDistanceTosPLine(P3, &junction->Location, nullptr, nullptr, &V, nullptr, nullptr);
  return V;
}

// What a slip lane's outer lines are levelled through: the windows of the
// inner line P2, the centre line P3's vertex nearest the centre and P3's
// feet on each side of it. P2 and P3 stay as they are while the lines are
// levelled, so each is found once, when first asked for, and serves every
// stretch of both halves of both the outer line and the kerb.
class SlipLaneKerbReferences {
 public:
  SlipLaneKerbReferences(const Junction* junction, const sPLine* P2, const sPLine* P3)
      : junction_(junction), P2_(P2), P3_(P3) {}

  ReferenceWindows* Windows() {
    if (!windows_) windows_.emplace(P2_);
    return &*windows_;
  }
  sPLineVertex* Centre() {
    if (!centreKnown_) {
      centre_ = CentreLineVertexNearestCentre(junction_, P3_);
      centreKnown_ = true;
    }
    return centre_;
  }
  // P3's feet from its first vertex to the centre vertex (entry), or from
  // that vertex to its last (exit).
  sPLineSectionFeet* Feet(bool entry) {
    std::optional<sPLineSectionFeet>& feet = entry ? entryFeet_ : exitFeet_;
    if (!feet) feet.emplace(P3_, entry ? P3_->FirstVertex : Centre(), entry ? Centre() : P3_->LastVertex);
    return &*feet;
  }

 private:
  const Junction* junction_;
  const sPLine* P2_;
  const sPLine* P3_;
  std::optional<ReferenceWindows> windows_;
  bool centreKnown_ = false;
  sPLineVertex* centre_ = nullptr;
  std::optional<sPLineSectionFeet> entryFeet_, exitFeet_;
};

// The entry half of the kerb, the stretches levelled from P2 through the
// windows of P2 and from P3 up to its vertex V nearest the centre.
bool EntryKerbLevels(Junction* junction, JunctionArm* A, const sPLine* P2, const sPLine* P3, bool report,
                     sPLineVertex* J, sPLine* K, SlipLaneKerbReferences* references) {
  if (!junction || !A || !P2 || !P3 || !K || !Belongs(K, J)) return false;
  const JunctionArmSlipLaneElevations& e = Levels(A);
  const double c0 = Slope(junction, A->CrownToEntrySideCrossSlope), c1 = Slope(junction, e.EntryRegionCrossSlope);
  const double c2 = Slope(junction, e.EntryCurveCrossSlope), c3 = Slope(junction, e.MiddleCurveCrossSlope);
  const double window = 4.0 * SlipLaneWidth(A);
  sPLineVertex* M1 = nullptr;
  if (!FindSlipLaneMergeVertex(junction, A, true, P2, K, &M1)) return false;
  if (!references->Centre()) return false;
  ReferenceWindows* windows = references->Windows();
  if (!LevelWithSectionFeet(references->Feet(true), c0, K, K->FirstVertex, M1)) return false;
  sPLineVertex* T1 = nullptr;
  if (!InsertSlipLaneTransitionVertex(junction, A, true, K, M1, &T1, true)) return false;
  if (!LevelWithVaryingCrossSlope(windows, c0, c1, window, K, M1, T1)) return false;
  sPLineVertex* C1 = nullptr;
  if (!FindSlipLaneCurveVertex(junction, A, true, P2, K, &C1)) return false;
  if (!CheckSlipLaneTransitionSpace(junction, A, true, K, M1, C1, report)) return false;
  sPLineVertex* S1 = nullptr;
  if (!InsertSlipLaneCurveTransitionVertex(junction, A, true, K, C1, &S1, true)) return false;
  if (!sPLineVertexIsAtOrAfter(T1, S1)) {
    const sPoint at = S1->Point;
    sPLine::Drop(K);
    if (report) AddSlipLaneWarning(junction, A, kTestSlipLaneEntryTransitions, at);
    return false;
  }
  return LevelWithCrossSlope(windows, c1, window, K, T1, S1) &&
         LevelWithVaryingCrossSlope(windows, c1, c2, window, K, S1, C1) &&
         LevelWithVaryingCrossSlope(windows, c2, c3, window, K, C1, J);
}

// The exit half the same way.
bool ExitKerbLevels(Junction* junction, JunctionArm* B, const sPLine* P2, const sPLine* P3, bool report,
                    sPLineVertex* J, sPLine* K, SlipLaneKerbReferences* references) {
  if (!junction || !B || !P2 || !P3 || !K || !Belongs(K, J)) return false;
  const JunctionArm* A = JunctionArm::GetPrecedingEntryArm(B, junction);
  if (!A) return false;
  const JunctionArmSlipLaneElevations& e = Levels(A);
  const double f0 = Slope(junction, B->CrownToExitSideCrossSlope), er = Slope(junction, e.ExitRegionCrossSlope);
  const double d = Slope(junction, e.ExitCurveCrossSlope), c = Slope(junction, e.MiddleCurveCrossSlope);
  const double window = 4.0 * SlipLaneWidth(A);
  sPLineVertex* M2 = nullptr;
  if (!FindSlipLaneMergeVertex(junction, B, false, P2, K, &M2)) return false;
  if (!references->Centre()) return false;
  ReferenceWindows* windows = references->Windows();
  if (!LevelWithSectionFeet(references->Feet(false), f0, K, M2, K->LastVertex)) return false;
  sPLineVertex* T2 = nullptr;
  if (!InsertSlipLaneTransitionVertex(junction, B, false, K, M2, &T2, false)) return false;
  if (!LevelWithVaryingCrossSlope(windows, er, f0, window, K, T2, M2)) return false;
  sPLineVertex* C2 = nullptr;
  if (!FindSlipLaneCurveVertex(junction, B, false, P2, K, &C2)) return false;
  if (!CheckSlipLaneTransitionSpace(junction, B, false, K, M2, C2, report)) return false;
  sPLineVertex* S2 = nullptr;
  if (!InsertSlipLaneCurveTransitionVertex(junction, B, false, K, C2, &S2, true)) return false;
  if (!sPLineVertexIsAtOrAfter(S2, T2)) {
    const sPoint at = S2->Point;
    sPLine::Drop(K);
    if (report) AddSlipLaneWarning(junction, B, kTestSlipLaneExitTransitions, at);
    return false;
  }
  return LevelWithCrossSlope(windows, er, window, K, S2, T2) &&
         LevelWithVaryingCrossSlope(windows, d, er, window, K, C2, S2) &&
         LevelWithVaryingCrossSlope(windows, c, d, window, K, J, C2);
}

}  // namespace

bool SetSlipLaneEntryKerbLevels(Junction* junction, JunctionArm* A, const sPLine* P2, const sPLine* P3, bool report,
                                sPLineVertex* J, sPLine* K) {
  SlipLaneKerbReferences references(junction, P2, P3);
  return EntryKerbLevels(junction, A, P2, P3, report, J, K, &references);
}

bool SetSlipLaneExitKerbLevels(Junction* junction, JunctionArm* B, const sPLine* P2, const sPLine* P3, bool report,
                               sPLineVertex* J, sPLine* K) {
  SlipLaneKerbReferences references(junction, P2, P3);
  return ExitKerbLevels(junction, B, P2, P3, report, J, K, &references);
}

namespace {

bool KerbLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* P3, const sPLine* P2,
                const sPLine* entryPart, const sPLine* exitPart, bool report, sPLine* K,
                SlipLaneKerbReferences* references) {
  if (!junction || !A || !B || !K || !P2 || !P3 || !P2->FirstVertex) return false;
  sPLine::Drop(K);
  sPLineVertex* J = nullptr;
  if (!JoinsPLinesAtEnds(entryPart, exitPart, 10.0 * Mm(junction), K, &J) || !J) return false;
  AssignVertexChainages(K);
  return EntryKerbLevels(junction, A, P2, P3, report, J, K, references) &&
         ExitKerbLevels(junction, B, P2, P3, report, J, K, references);
}

}  // namespace

bool BuildSlipLaneKerbLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* P3, const sPLine* P2,
                             const sPLine* entryPart, const sPLine* exitPart, bool report, sPLine* K) {
  SlipLaneKerbReferences references(junction, P2, P3);
  return KerbLevels(junction, A, B, P3, P2, entryPart, exitPart, report, K, &references);
}

bool MatchKerbSectionLevels(const sPLine* source, const sPoint* point, bool entry, double tolerance, sPLine* target,
                            sPLineVertex** vertex) {
  if (!source || !point || !target || !vertex || !target->FirstVertex) return false;
  sPLineVertex* first = entry ? target->FirstVertex : nullptr;
  sPLineVertex* last = entry ? nullptr : target->LastVertex;
  const sPoint at = Flat(*point);
  if (!MatchsPLineSectionToOther(source, target, tolerance, &first, &last, entry ? nullptr : &at,
                                 entry ? &at : nullptr))
    return false;
  *vertex = entry ? last : first;
  return *vertex != nullptr;
}

bool BuildSlipLaneInnerLineLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* edge,
                                  sPLine* L) {
  if (!L) return false;
  sPLine::Drop(L);
  if (!junction || !A || !B || !JunctionArm::HasSlipLanes(A) ||
      sPLine::IsEmpty(&A->Entry.CalculatedLines.SlipLaneInnerDefinitionLine) ||
      sPLine::IsEmpty(&B->Exit.CalculatedLines.SlipLaneInnerDefinitionLine))
    return false;
  const double mm = Mm(junction);
  const JunctionArmSlipLaneElevations& e = Levels(A);
  auto fail = [&] {
    AddSlipLaneWarning(junction, A, kTestSlipLaneOffsideLevels, Flat(A->Entry.CalculatedLines.SLPointAC));
    sPLine::Drop(L);
    return false;
  };
  sPLineVertex* J = nullptr;
  if (!JoinsPLinesAtEnds(&A->Entry.CalculatedLines.SlipLaneInnerDefinitionLine,
                         &B->Exit.CalculatedLines.SlipLaneInnerDefinitionLine, 10.0 * mm, L, &J) ||
      !J)
    return fail();
  AssignVertexChainages(L);
  double h = 0.0;
  if (!GetRoundelEdgeLevel(junction, &J->Point, &h)) return fail();
  sPLineVertex* Q1 = nullptr;
  sPLineVertex* Q2 = nullptr;
  if (!MatchKerbSectionLevels(edge, &A->Entry.CalculatedLines.SLPointMerge, true, 0.1 * mm, L, &Q1) ||
      !MatchKerbSectionLevels(edge, &B->Exit.CalculatedLines.SLPointMerge, false, 0.1 * mm, L, &Q2))
    return fail();
  // The matching may have inserted vertices: the chainages again.
  AssignVertexChainages(L);
  J->z = h + e.MiddleElevationAdjustment;

  // Points of vertical intersection before and after the joint.
  sPLineVertex* P1 = nullptr;
  if (e.EntryElevationAdjustmentOffset > 0.1 * mm) {
    P1 = VertexAtChainageOffset(L, J, -e.EntryElevationAdjustmentOffset, 0.1 * mm);
    if (P1) P1->z = h + e.EntryElevationAdjustment;
    if (!P1 || !InterpolatesPLineZBetweenVertices(L, Q1, P1)) {
      P1 = nullptr;
      AddSlipLaneWarning(junction, A, kTestSlipLaneEntryPvi, Flat(A->Entry.CalculatedLines.SLPointTE));
    }
  }
  sPLineVertex* P2 = nullptr;
  if (e.ExitElevationAdjustmentOffset > 0.1 * mm) {
    P2 = VertexAtChainageOffset(L, J, e.ExitElevationAdjustmentOffset, 0.1 * mm);
    if (P2) P2->z = h + e.ExitElevationAdjustment;
    if (!P2 || !InterpolatesPLineZBetweenVertices(L, P2, Q2)) {
      P2 = nullptr;
      AddSlipLaneWarning(junction, B, kTestSlipLaneExitPvi, Flat(B->Exit.CalculatedLines.SLPointTE));
    }
  }
  if (!InterpolatesPLineZBetweenVertices(L, P1 ? P1 : Q1, J) || !InterpolatesPLineZBetweenVertices(L, J, P2 ? P2 : Q2))
    return fail();
  return true;
}

namespace {

bool BuildSlipLaneOuter(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* reference,
                        const sPLine* inner, sPLine* output, sPLine JunctionArmCalculatedLines::*part, bool report,
                        int16_t test, SlipLaneKerbReferences* references) {
  if (!output) return false;
  sPLine::Drop(output);
  if (!junction || !A || !B || !JunctionArm::HasSlipLanes(A) || sPLine::IsEmpty(&(A->Entry.CalculatedLines.*part)) ||
      sPLine::IsEmpty(&(B->Exit.CalculatedLines.*part)) || sPLine::IsEmpty(inner))
    return false;
  if (KerbLevels(junction, A, B, reference, inner, &(A->Entry.CalculatedLines.*part), &(B->Exit.CalculatedLines.*part),
                 report, output, references))
    return true;
  sPLine::Drop(output);
  // Shown beside the slip lane's start, away from the roundabout.
  const sPoint& ac = A->Entry.CalculatedLines.SLPointAC;
  const sPoint& O = junction->Location;
  const double d = Distance2D(&ac, &O);
  const double away = 2.0 * SlipLaneWidth(A);
  const sPoint at = d > 0.0 ? sPoint{ac.x + (ac.x - O.x) / d * away, ac.y + (ac.y - O.y) / d * away, 0.0} : Flat(ac);
  AddSlipLaneWarning(junction, A, test, at);
  return false;
}

}  // namespace

bool BuildSlipLaneOuterLineLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* reference,
                                  const sPLine* inner, sPLine* output) {
  SlipLaneKerbReferences references(junction, inner, reference);
  return BuildSlipLaneOuter(junction, A, B, reference, inner, output,
                            &JunctionArmCalculatedLines::SlipLaneOuterDefinitionLine, true,
                            kTestSlipLaneNearsideLevels, &references);
}

bool BuildSlipLaneOuterKerbLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* reference,
                                  const sPLine* inner, sPLine* output) {
  SlipLaneKerbReferences references(junction, inner, reference);
  // The kerb's transitions are those of the outer line, already reported.
  return BuildSlipLaneOuter(junction, A, B, reference, inner, output, &JunctionArmCalculatedLines::OuterCurbLine,
                            false, kTestSlipLaneOuterKerbLevels, &references);
}

void BuildSlipLaneOuterLevels(Junction* junction, JunctionArm* A, JunctionArm* B, const sPLine* reference,
                              const sPLine* inner, sPLine* outerLine, sPLine* outerKerb) {
  SlipLaneKerbReferences references(junction, inner, reference);
  BuildSlipLaneOuter(junction, A, B, reference, inner, outerLine,
                     &JunctionArmCalculatedLines::SlipLaneOuterDefinitionLine, true, kTestSlipLaneNearsideLevels,
                     &references);
  // The kerb's transitions are those of the outer line, already reported.
  BuildSlipLaneOuter(junction, A, B, reference, inner, outerKerb, &JunctionArmCalculatedLines::OuterCurbLine, false,
                     kTestSlipLaneOuterKerbLevels, &references);
}

// ---------------------------------------------------------------------------
// The kerb level vertices the slip-lane grips and their drawing stand on

namespace {

// The side's four level vertices: the merge and curve vertices across from
// the side's points on the reference, and the ends of the two transitions
// measured from them.
bool FindLevelVertices(Junction* junction, JunctionArm* arm, bool entry, const sPLine* reference, sPLine* line,
                       SlipLaneLevelVertices* out) {
  SlipLaneLevelVertices v;
  if (!AssignVertexChainages(line) || !FindSlipLaneMergeVertex(junction, arm, entry, reference, line, &v.Merge) ||
      !InsertSlipLaneTransitionVertex(junction, arm, entry, line, v.Merge, &v.Region, entry) ||
      !FindSlipLaneCurveVertex(junction, arm, entry, reference, line, &v.Curve) ||
      !InsertSlipLaneCurveTransitionVertex(junction, arm, entry, line, v.Curve, &v.CurveTransition, !entry))
    return false;
  *out = v;
  return true;
}

}  // namespace

bool ApplySlipLaneKerbLevelsEntry(Junction* junction, JunctionArm* arm, const sPLine* reference, sPLine* line,
                                  sPLineVertex** vertex, SlipLaneLevelVertices* all) {
  if (!vertex) return false;
  *vertex = nullptr;
  SlipLaneLevelVertices v;
  if (!FindLevelVertices(junction, arm, true, reference, line, &v)) return false;
  *vertex = v.Region;
  if (all) *all = v;
  return true;
}

bool ApplySlipLaneKerbLevelsExit(Junction* junction, JunctionArm* arm, const sPLine* reference, sPLine* line,
                                 sPLineVertex** vertex, SlipLaneLevelVertices* all) {
  if (!vertex) return false;
  *vertex = nullptr;
  SlipLaneLevelVertices v;
  if (!FindLevelVertices(junction, arm, false, reference, line, &v)) return false;
  *vertex = v.CurveTransition;
  if (all) *all = v;
  return true;
}

bool JoinSlipLaneHalves(Junction* junction, const JunctionArm* owner, sPLine JunctionArmCalculatedLines::*part,
                        sPLine* line) {
  if (!line) return false;
  sPLine::Drop(line);
  const JunctionArm* exitArm = junction && owner ? JunctionArm::GetNextExitArm(owner, junction) : nullptr;
  if (!exitArm || !JunctionArm::HasSlipLanes(owner)) return false;
  const sPLine* entryPart = &(owner->Entry.CalculatedLines.*part);
  const sPLine* exitPart = &(exitArm->Exit.CalculatedLines.*part);
  if (!sPLine::IsALine(entryPart) || !sPLine::IsALine(exitPart)) return false;
  sPLineVertex* joint = nullptr;
  if (!JoinsPLinesAtEnds(entryPart, exitPart, 10.0 * Mm(junction), line, &joint) || !joint) {
    sPLine::Drop(line);
    return false;
  }
  return AssignVertexChainages(line);
}

// ---------------------------------------------------------------------------
// Kerb-level ticks

namespace {

// What the ticks of a side are found from: the kerb's vertex count, its
// points and levels summed, the side's two transition distances and its
// three cross slopes (crown, region, curve).
int32_t TickKey(Junction* junction, const JunctionArm* owner, bool entry, double key[6]) {
  const JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, junction);
  int32_t count = 0;
  double sum = 0.0;
  for (const sPLine* line : {&owner->Entry.CalculatedLines.OuterCurbLine, &exitArm->Exit.CalculatedLines.OuterCurbLine,
                             &owner->SurfaceConstruction.ConstructionElevatedOuterKerb})
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++count) sum += v->x + v->y + v->z;
  const JunctionArmSlipLaneElevations& e = Levels(owner);
  const JunctionArm* carrier = entry ? owner : exitArm;
  key[0] = sum;
  key[1] = entry ? e.EntryTranstionDistance : e.ExitTranstionDistance;
  key[2] = entry ? e.EntryCurveTranstionDistance : e.ExitCurveTranstionDistance;
  key[3] = Slope(junction, entry ? carrier->CrownToEntrySideCrossSlope : carrier->CrownToExitSideCrossSlope);
  key[4] = Slope(junction, entry ? e.EntryRegionCrossSlope : e.ExitRegionCrossSlope);
  key[5] = Slope(junction, entry ? e.EntryCurveCrossSlope : e.ExitCurveCrossSlope);
  return count;
}

// From the vertex of the kerb across to the inner line: the crossing of
// the line along the kerb's normal, reaching 2w to each side, nearest the
// vertex within 4w.
bool TickAt(Junction* junction, const sPLine* inner, const sPLineVertex* vertex, double w, sPoint tick[2]) {
  const sPLineVertex* segment = vertex->Next ? vertex : vertex->Previous;
  sPoint n{};
  if (!segment || !PolylineSegmentNormal(segment, true, true, &n)) return false;
  const double length = std::hypot(n.x, n.y);
  if (!(length > 0.0)) return false;
  const sPoint at = Flat(vertex->Point);
  const sPoint a{at.x - 2.0 * w * n.x / length, at.y - 2.0 * w * n.y / length, 0.0};
  const sPoint b{at.x + 2.0 * w * n.x / length, at.y + 2.0 * w * n.y / length, 0.0};
  sPLine hits;
  const int32_t count = IntersectsPLineAndLineNearPoint(&hits, inner, &a, &b, false, &at, 4.0 * w);
  sPoint nearest{};
  const bool found = count > 0 && FindNearestIntersectPointInList(&hits, count, &at, &nearest, nullptr);
  hits.Drop();
  if (!found) return false;
  tick[0] = vertex->Point;
  tick[1] = nearest;
  return Distance2D(&tick[0], &tick[1]) > Mm(junction);
}

}  // namespace

int32_t SlipLaneKerbLevelTicks(Junction* junction, JunctionArm* arm, bool entry) {
  if (!junction || !arm) return 0;
  JunctionArmSlipLaneKerbTicks& cache = arm->SlipLaneKerbTicks[entry ? 1 : 0];
  JunctionArm* owner = const_cast<JunctionArm*>(Owner(junction, arm, entry));
  if (!owner || !JunctionArm::HasSlipLanes(owner) || !JunctionArm::GetNextExitArm(owner, junction)) {
    cache = JunctionArmSlipLaneKerbTicks{};
    return 0;
  }
  double key[6] = {};
  const int32_t vertices = TickKey(junction, owner, entry, key);
  bool same = cache.KerbVertices == vertices && vertices > 0;
  for (int32_t i = 0; same && i < 6; ++i) same = cache.Key[i] == key[i];
  if (same) return std::clamp(cache.Count, 0, kSlipLaneKerbTicks);

  cache = JunctionArmSlipLaneKerbTicks{};
  cache.KerbVertices = vertices;
  std::copy(key, key + 6, cache.Key);
  sPLine inner, kerb;
  SlipLaneLevelVertices v;
  sPLineVertex* vertex = nullptr;
  const double w = SlipLaneWidth(owner);
  if (w > 0.0 &&
      JoinSlipLaneHalves(junction, owner, &JunctionArmCalculatedLines::SlipLaneInnerDefinitionLine, &inner) &&
      JoinSlipLaneHalves(junction, owner, &JunctionArmCalculatedLines::OuterCurbLine, &kerb) &&
      (entry ? ApplySlipLaneKerbLevelsEntry(junction, arm, &inner, &kerb, &vertex, &v)
             : ApplySlipLaneKerbLevelsExit(junction, arm, &inner, &kerb, &vertex, &v))) {
    // A transition between equal slopes changes nothing: it is not marked.
    const sPLineVertex* ends[4] = {};
    int32_t n = 0;
    if (key[3] != key[4]) {
      ends[n++] = v.Merge;
      ends[n++] = v.Region;
    }
    if (key[4] != key[5]) {
      ends[n++] = v.CurveTransition;
      ends[n++] = v.Curve;
    }
    for (int32_t i = 0; i < n; ++i)
      if ((i == 0 || ends[i] != ends[i - 1]) && TickAt(junction, &inner, ends[i], w, cache.Ticks[cache.Count])) ++cache.Count;
  }
  sPLine::Drop(&inner);
  sPLine::Drop(&kerb);
  return cache.Count;
}
