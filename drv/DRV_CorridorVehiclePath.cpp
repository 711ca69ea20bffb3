// The centre line of a drive along a corridor: path lines at the points,
// joined across baselines, trimmed, and handed to the centre-line
// construction.
#include "drv/DRV_CorridorVehiclePath.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "Slots.h"
#include "drv/DRV_CorridorLanes.h"
#include "drv/DRV_TransitionCurve.h"
#include "dwg/DWG_PolylineWalk.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kJoinedPen = 2;
// The end point moves this far (micrometres, times the scale) beyond the
// baseline when its lane cannot be joined to the start's; a request without
// a header has no scale and steps the plain distance below.
constexpr double kEndPointShift = 100000;
constexpr double kEndPointShiftUnscaled = 0.1;
// Joined path lines drop vertices closer than this (micrometres, times the
// scale); a request without a header has no scale and keeps every vertex.
constexpr double kJoinTidy = 250000;

// A missing request, a missing header or a factor of zero all give 1, so callers can multiply by
// the result without testing it.
double ScaleOf(const VehiclePathData* request) {
  const double s = request && request->Header ? request->Header->DBUToDUFactorDistance : 0;
  return s != 0 ? s : 1.0;
}

// Found is false when there was no line or point to measure, and the other fields then keep their
// zeros. Along is read below as a distance from the line's start.
struct Nearest {
  bool Found = false;
  sPoint Point{};
  double Distance = 0;
  sPLineVertex* Vertex = nullptr;
  double Along = 0;
};

// A null line, a null point or a line without vertices is answered with Found false instead of an
// error. TruncatePLine relies on this when it passes a null point for an open end.
Nearest NearestOn(const sPLine* line, const sPoint* point) {
  Nearest n;
  if (!line || !point || !line->FirstVertex) return n;
  n.Found = MinDistanceTosPLine(line, point, &n.Point, &n.Distance, &n.Vertex, &n.Along, nullptr) == 1;
  return n;
}

// Where segments p0-p1 and q0-q1 cross, with the share t along the first.
bool SegmentsCross(const sPoint& p0, const sPoint& p1, const sPoint& q0, const sPoint& q1, sPoint* at, double* t) {
  // Solves p0 + t*r = q0 + v*s with cross products. For p (0,0)-(10,0) and q (4,-5)-(4,5), det is
  // 100, t is 0.4 and v is 0.5, so they cross at (4,0).
  const double rx = p1.x - p0.x, ry = p1.y - p0.y;
  const double sx = q1.x - q0.x, sy = q1.y - q0.y;
  const double det = rx * sy - ry * sx;
  // The limit grows with the size of the products, so near-parallel segments are rejected alike in
  // small and large coordinates. The tiny addend keeps the limit above zero, so a segment of no
  // length is also rejected before the division.
  if (std::fabs(det) < 1e-12 * (std::fabs(rx * sy) + std::fabs(ry * sx) + 1e-300)) return false;
  const double u0 = ((q0.x - p0.x) * sy - (q0.y - p0.y) * sx) / det;
  const double v0 = ((q0.x - p0.x) * ry - (q0.y - p0.y) * rx) / det;
  // Both ends of both segments count as hits, so a crossing exactly at a vertex is not lost
  // between two neighbouring segments.
  if (u0 < 0 || u0 > 1 || v0 < 0 || v0 > 1) return false;
  if (at) *at = sPoint{p0.x + u0 * rx, p0.y + u0 * ry, 0};
  if (t) *t = u0;
  return true;
}

// The last vertex starts no segment and gives 0, so a walk can add this for every vertex without a
// special case.
double SegmentLength(const sPLineVertex* v) { return v->Next ? Distance2D(&v->Point, &v->Next->Point) : 0; }

// The first crossing of the segment a-b with a segment of the line, walking
// the line from its start.
bool FirstCrossingWithLine(const sPoint& a, const sPoint& b, const sPLine* line, sPoint* at) {
  // With several crossings the one earliest along the line wins, which need not be the one nearest
  // to a.
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next)
    if (SegmentsCross(v->Point, v->Next->Point, a, b, at, nullptr)) return true;
  return false;
}


// A copy of a line, reversed when asked.
void CopyLine(sPLine* target, const sPLine* source, bool reversed) {
  target->Drop();
  if (reversed)
    ReversePLine(target, source);
  else
    CopyPLine(target, source);
}

}  // namespace

// Offside goes to the first line and nearside to the second. CreateVehiclePath hands them on in
// that order, so swapping them here would swap the corridor's edges.
void CopyPathLines(cCorridorData* corridor, cDrivePathData* drive) {
  if (!corridor || !drive) return;
  corridor->FirstPathLine.Assign(drive->OffsidePath.GetPath());
  corridor->SecondPathLine.Assign(drive->NearsidePath.GetPath());
}

// Cuts the line at the place x along from its point nearest to p, where a negative x lies towards
// the start. With the nearest point at 40 and x of -10, a cut with before set starts the line at
// 30. If no such place is found the line is left as it was and the answer is false.
bool TrimsPLineAtPoint(sPLine* line, const sPoint* p, double x, bool before, bool keep) {
  const Nearest n = NearestOn(line, p);
  if (!n.Found) return false;
  sPoint c{};
  sPLineVertex* v = nullptr;
  if (!PointAtDistanceAlongsPLine(line, n.Along + x, &c, &v, false) || !v) return false;
  // Here v serves as the vertex that opens the stretch holding the cut. The loop drops what
  // precedes it and never v itself, which is then either moved onto the cut or dropped as well.
  if (before) {
    while (line->FirstVertex && line->FirstVertex != v) DropsPLineVertex(line->FirstVertex);
    if (keep) {
      v->x = c.x;
      v->y = c.y;
      v->z = c.z;
    } else {
      DropsPLineVertex(v);
    }
  } else {
    while (line->LastVertex && line->LastVertex != v) DropsPLineVertex(line->LastVertex);
    // The cut point is added only when it differs from v, since otherwise the line would end in a
    // segment of no length.
    if (keep && Distance2DSQRD(&v->Point, &c) > 0) line->Add(&c);
  }
  return true;
}

bool TrimPathLines(cCorridorData* corridor, const VehiclePathData* request, int32_t index, const cDrivePathData* drive,
                   bool before, bool after) {
  if (!corridor || !request || !drive) return false;
  // Index 0 picks the distances for the start, and any other index those for the end. A null
  // distance switches that cut off.
  const double* beforeDistance = index == 0 ? request->TrimBeforeStart : request->TrimBeforeEnd;
  const double* afterDistance = index == 0 ? request->TrimAfterStart : request->TrimAfterEnd;
  bool cut = false;
  for (cCorvaldPath* path : {&corridor->FirstPathLine, &corridor->SecondPathLine}) {
    // The call stands on the right of |=, so it runs even after an earlier cut has succeeded. Both
    // lines are therefore handled whatever happened to the first.
    if (before && beforeDistance) cut |= TrimsPLineAtPoint(path->Line(), &drive->Point, -*beforeDistance, true, true);
    if (after && afterDistance) cut |= TrimsPLineAtPoint(path->Line(), &drive->Point, *afterDistance, false, true);
  }
  return cut;
}

// Shortens only the first line, and only when the two ends are more than x apart. If the second
// line's end lies nearest to the first at 150 along it and x is 20, the first is cut at 170.
bool TrimPathEnds(cCorridorData* corridor, double x, int32_t flags) {
  if (!corridor || !(flags & kTrimPathEnds)) return false;
  sPLine* first = corridor->FirstPathLine.Line();
  const sPLine* second = corridor->SecondPathLine.Line();
  if (!first->LastVertex || !second->LastVertex) return false;
  if (!(Distance2D(&first->LastVertex->Point, &second->LastVertex->Point) > x)) return false;
  const sPoint end = second->LastVertex->Point;
  return TrimsPLineAtPoint(first, &end, x, false, true);
}

// Looks through the feature lines of each baseline that passes the mode test and measures to their
// two end vertices only. A line that merely passes close by in mid-length therefore does not count
// as near. When nothing is found, line is null and code is left unchanged, so callers must test
// line first.
cBaseLine* FindNearestFilletBaseline(cCorridorData* corridor, const sPoint* point, int32_t mode, sPoint* out,
                                     DwgEntityPLine** line, int32_t* code, const cBaseLine* skip) {
  if (out) *out = sPoint{};
  if (line) *line = nullptr;
  if (!corridor || !point) return nullptr;
  cBaseLine* best = nullptr;
  double bestDistance = 0;
  for (cCorridorAlignment* a = corridor->FirstAlignment(); a; a = a->GetNext()) {
    if (!a->Alignment.PLine.FirstVertex) continue;
    for (cBaseLine* b = a->FirstBaseLine(); b; b = b->GetNext()) {
      // Callers pass the path's own baseline as skip, because its feature lines would otherwise
      // compete with those of the baselines that could continue it.
      if (b == skip || !b->CheckAlignmentType(mode)) continue;
      for (int32_t c = 0; c < kCorridorCodes; ++c)
        for (auto* l = b->FeatureLine(c); l; l = static_cast<DwgEntityPLine*>(l->Header.Next)) {
          if (!l->PLine.FirstVertex) continue;
          const double d = std::min(Distance2D(&l->PLine.FirstVertex->Point, point),
                                    Distance2D(&l->PLine.LastVertex->Point, point));
          // The test on best lets the first candidate in, as bestDistance has no meaning before
          // that. On a tie the earlier one stays.
          if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
            if (line) *line = l;
            if (code) *code = c;
          }
        }
    }
  }
  return best;
}

// Tries four things in turn: a real crossing, b run backwards onto a, a run forwards onto b, and
// last the endless lines through a's last and b's first segment. The value least applies only to
// the first and largest only to the other three, where 0 or less means no limit.
bool FindIntersection(const sPLine* a, const sPLine* b, const sPoint* q, sPoint* crossing, double least,
                      double largest) {
  if (!sPLine::IsALine(a) || !sPLine::IsALine(b)) return false;
  // Without q, or when q has no nearest point, the search counts from the start of a.
  const double s0 = q ? NearestOn(a, q).Along : 0;
  // Crossings of the two lines past the point.
  bool found = false;
  double bestAlong = 0;
  double along = 0;
  for (const sPLineVertex* v = a->FirstVertex; v && v->Next; v = v->Next) {
    for (const sPLineVertex* w = b->FirstVertex; w && w->Next; w = w->Next) {
      sPoint at{};
      double t = 0;
      if (!SegmentsCross(v->Point, v->Next->Point, w->Point, w->Next->Point, &at, &t)) continue;
      const double s = along + t * SegmentLength(v);
      // Keeps the crossing with the smallest distance along a that is not before the point. With
      // crossings at 30 and 80 and the point at 50, the one at 80 is taken.
      if (s >= s0 + least && (!found || s < bestAlong)) {
        found = true;
        bestAlong = s;
        if (crossing) *crossing = at;
      }
    }
    along += SegmentLength(v);
  }
  if (found) return true;
  sPoint at{};
  // B's start extended backwards onto A.
  {
    const sPoint& b0 = b->FirstVertex->Point;
    const sPoint& b1 = b->FirstVertex->Next->Point;
    // The extension is twice as long as the gap to a. With a gap of 10 it is 20 long, so it
    // reaches a straight stretch of a if it runs at 30 degrees or steeper to it. A start already
    // on a gives a reach of 0 and skips this step.
    const double reach = 2 * NearestOn(a, &b0).Distance;
    const double l = Distance2D(&b0, &b1);
    if (l > 0 && reach > 0) {
      const sPoint end{b0.x + (b0.x - b1.x) / l * reach, b0.y + (b0.y - b1.y) / l * reach, 0};
      // A hit beyond the limit is not a final failure, as the next extension is still tried. The
      // caller's crossing is written only once a hit has been accepted.
      if (FirstCrossingWithLine(b0, end, a, &at) && !(largest > 0 && Distance2D(&at, &b0) >= largest)) {
        if (crossing) *crossing = at;
        return true;
      }
    }
  }
  // A's end extended forwards onto B.
  {
    const sPoint& a1 = a->LastVertex->Point;
    const sPoint& a0 = a->LastVertex->Previous->Point;
    const double reach = 2 * NearestOn(b, &a1).Distance;
    const double l = Distance2D(&a0, &a1);
    if (l > 0 && reach > 0) {
      const sPoint end{a1.x + (a1.x - a0.x) / l * reach, a1.y + (a1.y - a0.y) / l * reach, 0};
      if (FirstCrossingWithLine(a1, end, b, &at) && !(largest > 0 && Distance2D(&at, &a1) >= largest)) {
        if (crossing) *crossing = at;
        return true;
      }
    }
  }
  // The lines of A's last and B's first segment.
  if (CalcIntersectionPt(&a->LastVertex->Previous->Point, &a->LastVertex->Point, &b->FirstVertex->Point,
                         &b->FirstVertex->Next->Point, &at) != 0)
    return false;
  // This was the last resort, so a point too far from a's end now means failure.
  if (largest > 0 && !(Distance2D(&at, &a->LastVertex->Point) < largest)) return false;
  if (crossing) *crossing = at;
  return true;
}

// Adds to target the source vertices strictly between the points nearest to from and to. With
// vertices at 0, 50 and 100 and cuts at 20 and 80, only the one at 50 is added. The cut points
// themselves are not added, so a caller that needs them takes them from fromOut and toOut or adds
// its own.
void TruncatePLine(sPLine* target, const sPLine* source, const sPoint* from, const sPoint* to, sPoint* fromOut,
                   sPoint* toOut) {
  if (!target || !source || !source->FirstVertex) return;
  const Nearest a = NearestOn(source, from);
  const Nearest b = NearestOn(source, to);
  if (fromOut && a.Found) *fromOut = a.Point;
  if (toOut && b.Found) *toOut = b.Point;
  // A null from or to becomes an infinite bound, so that side stays open and the order test below
  // still holds. If from lies beyond to, nothing is added.
  const double start = a.Found ? a.Along : -std::numeric_limits<double>::infinity();
  const double end = b.Found ? b.Along : std::numeric_limits<double>::infinity();
  if (start > end) return;
  double along = 0;
  for (const sPLineVertex* v = source->FirstVertex; v; v = v->Next) {
    const bool after = a.Found ? along > start : true;
    const bool beforeEnd = b.Found ? along < end : true;
    if (after && beforeEnd) target->Add(v->x, v->y, v->z);
    along += SegmentLength(v);
  }
}

// Tells whether the point lies abreast of the segment next to the vertex by comparing its side of
// the normals at both segment ends; differing sides mean it lies between them. For the segment
// (0,0)-(10,0), the vertex (10,0) and towardsEnd set, the point (4,3) gives the vertex at (0,0),
// while (12,3) leaves (10,0).
sPLineVertex* FindVertex(sPLineVertex* vertex, const sPoint* point, bool towardsEnd) {
  if (!vertex || !point) return vertex;
  auto normalSide = [&](const sPLineVertex* from, const sPLineVertex* to, const sPoint* at) {
    const double bearing = CalcAngle(&from->Point, &to->Point) + kHalfPi;
    return SideOfBearing(at, bearing, point);
  };
  if (towardsEnd) {
    sPLineVertex* u = vertex->Previous;
    if (!u) return vertex;
    const int32_t su = normalSide(u, vertex, &u->Point);
    const int32_t sv = normalSide(u, vertex, &vertex->Point);
    return su != sv ? u : vertex;
  }
  // The same test on the segment after the vertex, where a point abreast of it moves the answer on
  // to that segment's far end.
  sPLineVertex* w = vertex->Next;
  if (!w) return vertex;
  const int32_t sv = normalSide(vertex, w, &vertex->Point);
  const int32_t sw = normalSide(vertex, w, &w->Point);
  return sv == sw ? vertex : w;
}

// Only vertices of list are measured, so onList is one of them and not a point within a segment.
// The outputs stay untouched when nothing could be measured.
void FindClosestPointsOn2PLines(const sPLine* list, const sPLine* polyline, double step, sPoint* onList,
                                sPoint* onPolyline, double* distance) {
  if (!list || !polyline) return;
  bool found = false;
  double best = 0;
  // Starting at a full step makes the first vertex count.
  double sinceTest = step;
  for (const sPLineVertex* v = list->FirstVertex; v; v = v->Next) {
    if (v->Previous) sinceTest += Distance2D(&v->Previous->Point, &v->Point);
    // Vertices are skipped until a step has been walked, but the last one is tested regardless.
    // With a step of 10 and vertices 4 apart, those at 0, 12 and 24 are measured. A step of 0 or
    // less measures every vertex.
    if (step > 0 && sinceTest < step && v->Next) continue;
    sinceTest = 0;
    const Nearest n = NearestOn(polyline, &v->Point);
    if (n.Found && (!found || n.Distance < best)) {
      found = true;
      best = n.Distance;
      if (onList) *onList = v->Point;
      if (onPolyline) *onPolyline = n.Point;
      if (distance) *distance = n.Distance;
    }
  }
}

// Looks for a feature line of another baseline that bridges the gap between the start's line and
// the end's line, kind 1 being offside and 2 nearside. It searches from the end of the start's
// line first, then from the start of the end's line. On success the three pieces are stored in the
// joined path.
bool FindPathExtenders(cCorridorData* corridor, int32_t kind, double gap, double tolerance) {
  if (!corridor || (kind != 1 && kind != 2)) return false;
  cDrivePathData& start = corridor->StartPath();
  cDrivePathData& end = corridor->EndPath();
  if (!start.IsSet() || !end.IsSet()) return false;
  sPLine l0, l1, x;
  CopyPLine(&l0, kind == 1 ? start.OffsidePath.Line() : start.NearsidePath.Line());
  CopyPLine(&l1, kind == 1 ? end.OffsidePath.Line() : end.NearsidePath.Line());
  bool joined = false;
  if (l0.LastVertex && l1.FirstVertex) {
    DwgEntityPLine* line = nullptr;
    int32_t code = 0;
    const sPoint l0End = l0.LastVertex->Point;
    FindNearestFilletBaseline(corridor, &l0End, 9, nullptr, &line, &code, start.BaseLine);
    bool forwardTried = false;
    if (line && line->PLine.FirstVertex) {
      const double toFirst = Distance2D(&line->PLine.FirstVertex->Point, &l0End);
      const double toLast = Distance2D(&line->PLine.LastVertex->Point, &l0End);
      if (std::min(toFirst, toLast) <= gap) {
        // A line this close to the start's end settles the direction of the search. If its far end
        // then misses the other line, the reverse search is not made.
        forwardTried = true;
        // Turned round when its last vertex is the nearer one, so that x leaves from the end of
        // l0.
        CopyLine(&x, &line->PLine, toLast < toFirst);
        const sPoint xEnd = x.LastVertex->Point;
        const Nearest j = NearestOn(&l1, &xEnd);
        if (j.Found && j.Distance <= gap) {
          // Removes the part of l1 before the place where x arrives, as the joined line would
          // otherwise run back to l1's old start.
          TrimsPLineAtPoint(&l1, &j.Point, 0, true, true);
          if (corridor->Options & kCorridorTraceExtenders)
            CorridorTrace("FindPathExtenders: forward extender found. type %d  trim at %.3f (%.3f x %.3f)", code, j.Distance,
                  j.Point.x, j.Point.y);
          joined = true;
        }
      }
    }
    if (!joined && !forwardTried) {
      const sPoint l1Start = l1.FirstVertex->Point;
      FindNearestFilletBaseline(corridor, &l1Start, 9, nullptr, &line, &code, end.BaseLine);
      if (line && line->PLine.FirstVertex) {
        const double toFirst = Distance2D(&line->PLine.FirstVertex->Point, &l1Start);
        const double toLast = Distance2D(&line->PLine.LastVertex->Point, &l1Start);
        if (std::min(toFirst, toLast) <= gap) {
          // Here x must finish at l1, so it is turned round when its first vertex is the nearer
          // one.
          CopyLine(&x, &line->PLine, toFirst < toLast);
          const sPoint xStart = x.FirstVertex->Point;
          const Nearest j = NearestOn(&l0, &xStart);
          if (j.Found && j.Distance <= gap) {
            TrimsPLineAtPoint(&l0, &j.Point, 0, false, true);
            if (corridor->Options & kCorridorTraceExtenders)
              CorridorTrace("FindPathExtenders: reverse extender found. type %d  trim at %.3f (%.3f x %.3f)", code,
                    j.Distance, j.Point.x, j.Point.y);
            joined = true;
          }
        }
      }
    }
  }
  if (joined) {
    cDrivePathData& target = corridor->JoinedPath();
    cCorvaldPath& path = kind == 1 ? target.OffsidePath : target.NearsidePath;
    // The order start, bridge, end matters, since each piece was turned to run in the direction of
    // travel.
    path.Assign(&l0);
    path.Add(&x);
    path.Add(&l1);
    path.Tidy(tolerance);
    if (kind == 1)
      target.SetOffside(true);
    else
      target.SetNearside(true);
  }
  l0.Drop();
  l1.Drop();
  x.Drop();
  return joined;
}

// Joins the start's and end's drive paths, which lie on different baselines, into one. Both must
// be set. The offside lines have to meet between the two points, unless a nearside extender was
// found.
bool BuildCompositeEnvelope(cCorridorData* corridor, const VehiclePathData* request) {
  if (!corridor) return false;
  cDrivePathData& start = corridor->StartPath();
  cDrivePathData& end = corridor->EndPath();
  cDrivePathData& joined = corridor->JoinedPath();
  if (!start.IsSet() || !end.IsSet()) return false;
  // Must come before the extender search, which already writes its nearside line into this path.
  joined.Reset();
  const double tolerance = request && request->Header ? kJoinTidy * ScaleOf(request) : 0.0;
  // Half the smallest of 1 and the two widths, with widths that are not positive left out. A road
  // of 0.8 and a vehicle of 2.5 give 0.4.
  double gap = 1;
  if (corridor->RoadWidth > 0) gap = std::min(gap, corridor->RoadWidth);
  if (corridor->VehicleWidth > 0) gap = std::min(gap, corridor->VehicleWidth);
  gap *= 0.5;
  const bool offsideExtender = false;  // only the nearside is searched for one
  bool nearsideExtender = false;
  if (!(corridor->Options & kCorridorNoExtenders)) nearsideExtender = FindPathExtenders(corridor, 2, gap, tolerance);

  const Nearest s = NearestOn(start.OffsidePath.Line(), &start.Point);
  const Nearest e = NearestOn(end.OffsidePath.Line(), &end.Point);
  sPoint crossing{};
  const bool cross = s.Found && e.Found &&
                     FindIntersection(start.OffsidePath.Line(), end.OffsidePath.Line(), &s.Point, &crossing, 0,
                                      corridor->LargestExtension);
  if (cross) {
    if (!(offsideExtender && nearsideExtender)) {
      const Nearest onStart = NearestOn(start.OffsidePath.Line(), &crossing);
      const Nearest onEnd = NearestOn(end.OffsidePath.Line(), &crossing);
      // The meeting place must lie past the start point on one line and before the end point on
      // the other, or the drive would have to run backwards. With the start at 30 and the meeting
      // at 45, and on the end's line the meeting at 20 and the end at 60, it is accepted.
      if (onStart.Along < s.Along || onEnd.Along > e.Along) return false;
    }
  } else if (!nearsideExtender) {
    return false;
  }
  DwgEntityPLine* startOffside = start.FeatureLine(start.OffsideCode);
  DwgEntityPLine* endOffside = end.FeatureLine(end.OffsideCode);
  if (!startOffside || !endOffside) return false;

  // Joins the two drive paths' lines of one kind where they cross.
  auto join = [&](const DwgEntityPLine* fromStart, const DwgEntityPLine* fromEnd, cCorvaldPath* into) {
    if (!fromStart || !fromEnd) return;
    sPLine a, b, aPart, bPart;
    // Turned to the drive's direction first, because the search and the cuts below take a as
    // arriving and b as leaving.
    CopyLine(&a, &fromStart->PLine, start.Reversed != 0);
    CopyLine(&b, &fromEnd->PLine, end.Reversed != 0);
    sPoint at{};
    const bool met = FindIntersection(&a, &b, &s.Point, &at, 0, 0);
    if (met) {
      TruncatePLine(&aPart, &a, nullptr, &at, nullptr, nullptr);
      TruncatePLine(&bPart, &b, &at, nullptr, nullptr, nullptr);
    } else {
      // Without a meeting place both lines are kept whole, one after the other.
      CopyPLine(&aPart, &a);
      CopyPLine(&bPart, &b);
    }
    into->Assign(&aPart);
    // The meeting point is added by hand because TruncatePLine leaves out both cut points.
    if (met) into->Add(&at);
    into->Add(&bPart);
    into->Tidy(tolerance);
    for (sPLine* line : {&a, &b, &aPart, &bPart}) line->Drop();
  };
  if (!offsideExtender) join(startOffside, endOffside, &joined.OffsidePath);
  if (!nearsideExtender)
    join(start.FeatureLine(start.NearsideCode), end.FeatureLine(end.NearsideCode), &joined.NearsidePath);
  joined.SetPath(true);
  if (corridor->Options & kCorridorDrawJoined) {
    CallService<slot::DebugExplodesPLineIntoDrawing>(joined.OffsidePath.Line(), kJoinedPen, nullptr);
    CallService<slot::DebugExplodesPLineIntoDrawing>(joined.NearsidePath.Line(), kJoinedPen, nullptr);
  }
  return true;
}

// Works in two calls: mode 0 sets the start point, and any other mode sets the end point and needs
// the start already set. The answer is -1 when no path lines could be made, otherwise that of the
// centre-line construction, where 1 means success.
int32_t CreateVehiclePath(cCorridorData* corridor, int32_t mode, const sPoint* point, VehiclePathData* request) {
  if (!corridor || !point || !request || !request->CentreLine) return -1;
  const double scale = ScaleOf(request);
  cDrivePathData& start = corridor->StartPath();
  cDrivePathData& end = corridor->EndPath();
  if (mode == 0) {
    corridor->VehiclePath.ClearPath();
    if (!GeneratePath(corridor, &start, point, request)) return -1;
    CopyPathLines(corridor, &start);
    TrimPathLines(corridor, request, 0, &start, true, true);
  } else {
    if (!start.IsSet()) return -1;
    cDrivePathData* chosen = nullptr;
    sPoint at = *point;
    for (int32_t attempt = 0; attempt < 2 && !chosen; ++attempt) {
      if (GeneratePath(corridor, &end, &at, request)) {
        // On a shared baseline the start's lines already serve both points, so only different
        // baselines need joining.
        if (end.BaseLine == start.BaseLine)
          chosen = &start;
        else if (BuildCompositeEnvelope(corridor, request))
          chosen = &corridor->JoinedPath();
      }
      if (chosen || attempt == 1) break;
      // Step off the baseline, away from the point, and try once more.
      sPoint q{};
      if (!FindNearestBaseline(corridor, &at, 0, &q, nullptr)) return -1;
      const double d = Distance2D(&q, &at);
      // A point exactly on the baseline gives no direction to step in, and dividing by d would
      // fail.
      if (!(d > 0)) return -1;
      const double shift = request->Header ? kEndPointShift * scale : kEndPointShiftUnscaled;
      // Continues the line from the point through its foot on the baseline. For a point at (0,5),
      // a foot at (0,0) and a shift of 0.1, the second try is made at (0,-0.1).
      at = sPoint{q.x + (q.x - at.x) / d * shift, q.y + (q.y - at.y) / d * shift, at.z};
    }
    if (!chosen) return -1;
    CopyPathLines(corridor, chosen);
    // Each line is cut before the start point and after the end point, using the start stored by
    // the earlier call.
    for (cCorvaldPath* path : {&corridor->FirstPathLine, &corridor->SecondPathLine}) {
      if (request->TrimBeforeStart)
        TrimsPLineAtPoint(path->Line(), &start.Point, -*request->TrimBeforeStart, true, true);
      if (request->TrimAfterEnd) TrimsPLineAtPoint(path->Line(), &end.Point, *request->TrimAfterEnd, false, true);
    }
  }
  // The trim of the ends always applies here.
  TrimPathEnds(corridor, 2 * corridor->VehicleLength, kTrimPathEnds);
  const int32_t result =
      CreateVehiclePathInCorridor(request, corridor->FirstPathLine.GetPath(), corridor->SecondPathLine.GetPath());
  // The corridor takes over the new centre line only on success.
  if (result == 1) corridor->VehiclePath.Assign(request->CentreLine);
  return result;
}
