// Islands at the row's ends and bends and the safety zones beside the bays,
// built as rings of points whose corners are rounded as they are added.
#include "prk/PRK_Islands.h"

#include <algorithm>
#include <cmath>

#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Units.h"
#include "dwg/DWG_PolylineJoins.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\prk\\PRK_Islands";
// Points further than this from the last one are dropped as absurd.
constexpr double kFarOff = 1e12;
// Room kept in the return list for each vertex of the row.
constexpr size_t kReturnPointsPerVertex = 10;

ParkingPolygonVertex* LastVertex(const IslandPolygon* ring) {
  return static_cast<ParkingPolygonVertex*>(ring->Polygon->Vertices.Tail);
}
ParkingPolygonVertex* Before(const ParkingPolygonVertex* vertex) {
  return vertex ? static_cast<ParkingPolygonVertex*>(vertex->Header.Previous) : nullptr;
}
ParkingPolygonVertex* After(const ParkingPolygonVertex* vertex) {
  return vertex ? static_cast<ParkingPolygonVertex*>(vertex->Header.Next) : nullptr;
}

void Append(IslandPolygon* ring, const sPoint& point) {
  AppendParkingPolygonVertex(ring->Polygon, {point.x, point.y, 0});
}

sPoint OnCircle(const sPoint& centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0};
}

// The number of arc points for a sweep: one a degree, a fifth of that above
// twenty degrees.
int32_t ArcSteps(double sweep) {
  // Whole degrees, the rounding error of the sweep aside.
  const double degrees = std::fabs(sweep) * kRadiansToDegrees + 1e-7;
  int32_t n = degrees < 100000 ? static_cast<int32_t>(degrees) : 100000;
  if (n > 20) n /= 5;
  return n;
}

struct Fillet {
  sPoint First{};
  sPoint Second{};
  sPoint Centre{};
  double Start = 0;
  double Sweep = 0;
  double Radius = 0;
};

// Fits a fillet of the radius, or else of the fallback, to the lines
// a -> b and c -> d.
bool FitFillet(const sPoint& a, const sPoint& b, const sPoint& c, const sPoint& d, double radius, double fallback,
               Fillet* fillet) {
  if (radius == 0 && fallback != 0) radius = fallback;
  auto fit = [&](double r) {
    if (!(r > 0) || !std::isfinite(r)) return false;
    fillet->First = b;
    fillet->Second = c;
    if (LineFillet(&a, &fillet->First, &fillet->Second, &d, r, &fillet->Centre, &fillet->Start, &fillet->Sweep) != 1)
      return false;
    fillet->Radius = r;
    return true;
  };
  return fit(radius) || (fallback != radius && fit(fallback));
}

ParkingPolygonDetails* NewPolygon(ParkingRowDetails* row, const NamedEntityAttribDetails& attribs, double baseAngle,
                                  int32_t flags, int32_t gap, int32_t angle, int32_t crossAngle) {
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  if (!polygon) return nullptr;
  polygon->PolygonAttribs = attribs;
  polygon->PolygonAttribs.Attributes.LayerName = nullptr;
  if (attribs.Attributes.LayerName)
    CopysChars(kSource, __LINE__, &polygon->PolygonAttribs.Attributes.LayerName, attribs.Attributes.LayerName);
  polygon->HatchBaseAngle = baseAngle;
  polygon->Flags = flags;
  polygon->HatchGap = gap;
  polygon->HatchAngle = angle;
  polygon->CrossHatchAngle = crossAngle;
  return polygon;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rings

void RoundIslandPolygonCorner(IslandPolygon* ring, ParkingPolygonVertex* newest, double radius,
                              double fallbackRadius) {
  if (!ring || !ring->Polygon) return;
  Fillet fillet;
  if (newest) {
    ParkingPolygonVertex* corner = Before(newest);
    ParkingPolygonVertex* before = Before(corner);
    if (!corner || !before) return;
    if (!FitFillet(before->Point, corner->Point, corner->Point, newest->Point, radius, fallbackRadius, &fillet))
      return;
    const sPoint original = newest->Point;
    corner->Point = fillet.First;
    const int32_t n = ArcSteps(fillet.Sweep);
    if (n == 0) {
      newest->Point = fillet.Second;
    } else {
      for (int32_t i = 1; i <= n; ++i) {
        const sPoint p = OnCircle(fillet.Centre, fillet.Radius, fillet.Start + fillet.Sweep * i / n);
        if (i == 1)
          newest->Point = p;
        else
          Append(ring, p);
      }
    }
    Append(ring, original);
    return;
  }
  // The closing corner, at the first vertex.
  ParkingPolygonVertex* first = static_cast<ParkingPolygonVertex*>(ring->Polygon->Vertices.Head);
  ParkingPolygonVertex* second = After(first);
  ParkingPolygonVertex* last = LastVertex(ring);
  ParkingPolygonVertex* beforeLast = Before(last);
  if (!first || !second || !last || !beforeLast || last == second || beforeLast == first) return;
  if (!FitFillet(beforeLast->Point, last->Point, first->Point, second->Point, radius, fallbackRadius, &fillet)) return;
  last->Point = fillet.First;
  first->Point = fillet.Second;
  const int32_t n = ArcSteps(fillet.Sweep);
  for (int32_t i = 1; i <= n; ++i)
    Append(ring, i == n ? fillet.Second : OnCircle(fillet.Centre, fillet.Radius, fillet.Start + fillet.Sweep * i / n));
}

int32_t AddIslandPolygonPoint(double tolerance, IslandPolygon* ring, const sPoint& point, double radius,
                              double fallbackRadius) {
  if (!ring || !ring->Polygon || ring->Suppressed) return 1;
  const ParkingPolygonVertex* last = LastVertex(ring);
  if (!last) {
    ring->FirstRadius = radius;
    ring->FirstFallback = fallbackRadius;
  }
  bool append = std::isfinite(point.x) && std::isfinite(point.y);
  if (append && last) {
    const double dx = point.x - last->Point.x;
    const double dy = point.y - last->Point.y;
    // A squared distance against the squared tolerance: the same 1 mm in
    // every drawing unit.
    append = dx * dx + dy * dy > tolerance * tolerance && std::fabs(dx) <= kFarOff && std::fabs(dy) <= kFarOff;
  }
  if (append) {
    const bool twoOrMore = last && Before(last);
    Append(ring, point);
    if (twoOrMore && (ring->PendingRadius != 0 || ring->PendingFallback != 0))
      RoundIslandPolygonCorner(ring, LastVertex(ring), ring->PendingRadius, ring->PendingFallback);
  }
  ring->PendingRadius = radius;
  ring->PendingFallback = fallbackRadius;
  return 1;
}

void AddIslandReturnPoint(std::vector<IslandReturnPoint>* list, size_t limit, const sPoint& point, double radius) {
  if (list && list->size() < limit) list->push_back({point, radius});
}

int32_t CloseIslandPolygon(double tolerance, IslandPolygon* ring, std::vector<IslandReturnPoint>* list,
                           double fallbackRadius) {
  if (!ring) return 1;
  if (ring->Polygon && ring->Suppressed) {
    DropParkingPolygonDetails(&ring->Polygon);
  } else if (ring->Polygon) {
    if (list)
      for (auto it = list->rbegin(); it != list->rend(); ++it)
        AddIslandPolygonPoint(tolerance, ring, it->Point, it->Radius, fallbackRadius);
    if (const auto* first = static_cast<ParkingPolygonVertex*>(ring->Polygon->Vertices.Head)) {
      const sPoint start = first->Point;
      AddIslandPolygonPoint(tolerance, ring, start, ring->FirstRadius, ring->FirstFallback);
      RoundIslandPolygonCorner(ring, nullptr, ring->FirstRadius, ring->FirstFallback);
    }
  }
  if (list) list->clear();
  *ring = IslandPolygon{};
  return 1;
}

void RoundSafetyZoneEnd(IslandPolygon* ring, double radius) {
  if (!ring || !ring->Polygon || radius <= 0) return;
  ParkingPolygonVertex* first = static_cast<ParkingPolygonVertex*>(ring->Polygon->Vertices.Head);
  ParkingPolygonVertex* second = After(first);
  ParkingPolygonVertex* last = LastVertex(ring);
  ParkingPolygonVertex* beforeLast = Before(last);
  if (!first || !second || !last || !beforeLast || last == first || beforeLast == first) return;
  const double edge = Distance2D(&last->Point, &first->Point);
  if (edge / 2 - radius > 0.0001) {
    // Both corners of the far edge take the radius: the last vertex's, with
    // the ring closed by a copy of the first, then the first's.
    const sPoint start = first->Point;
    Append(ring, start);
    RoundIslandPolygonCorner(ring, LastVertex(ring), radius, 0);
    RoundIslandPolygonCorner(ring, nullptr, radius, 0);
    return;
  }
  // A narrow end becomes a half circle across the zone's width, bulging out
  // as far as the far edge reached.
  const double half = edge / 2;
  const sPoint middle{(last->Point.x + first->Point.x) / 2, (last->Point.y + first->Point.y) / 2, 0};
  const double inward = LineAngle(&first->Point, &second->Point);
  const sPoint centre = OnCircle(middle, half, inward);
  const double from = LineAngle(&middle, &last->Point);
  const double to = LineAngle(&middle, &first->Point);
  last->Point = OnCircle(centre, half, from);
  const sPoint firstMoved = OnCircle(centre, half, to);
  first->Point = firstMoved;
  // The arc runs through the outer point, away from the ring's inside.
  const double outer = modAngle(inward + kPi);
  double sweep = modAngle(to - from);
  if (std::fabs(modAngle(from + sweep / 2 - outer)) > kHalfPi) sweep = sweep > 0 ? sweep - kTwoPi : sweep + kTwoPi;
  const double degrees = std::fabs(sweep) * kRadiansToDegrees;
  const double step = degrees / 3 > 20 ? 15 : 3;
  const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(degrees / step)));
  for (int32_t i = 1; i < n; ++i) Append(ring, OnCircle(centre, half, from + sweep * i / n));
  Append(ring, firstMoved);
}

// ---------------------------------------------------------------------------
// Islands

namespace {

struct IslandContext {
  ParkingRowDetails* Row = nullptr;
  double Tolerance = 0;
  double Factor = 1;
  size_t ReturnLimit = 0;
  const ParkingBayEnds* Bays = nullptr;  // the first and last bays of each segment
};

struct IslandSizes {
  double Radius = 0;
  double Inner = 0;
  double Gap = 0;
};

IslandSizes SizesAt(const IslandContext& context, const ParkingVertexDetails* vertex) {
  IslandSizes sizes;
  if (const ParkingIslandData* island = GetVertexIslandData(context.Row->Standard, vertex)) {
    sizes.Radius = StdValue(island->Radius, context.Factor);
    sizes.Inner = StdValue(island->InnerRadius, context.Factor);
    sizes.Gap = StdValue(island->CurbGap, context.Factor);
  }
  return sizes;
}

IslandPolygon OpenIsland(const IslandContext& context, ParkingVertexDetails* vertex) {
  IslandPolygon ring;
  const ParkingIslandData* island = GetVertexIslandData(context.Row->Standard, vertex);
  if (!island) {
    ring.Suppressed = true;
    ring.Polygon = CreateParkingPolygonDetails(context.Row);
    return ring;
  }
  ring.Polygon = NewPolygon(context.Row, island->Attribs, GetParkingVertexAngle(vertex), island->Flags,
                            island->HatchGap, island->HatchAngle, island->CrossHatchAngle);
  ring.Suppressed = !((vertex->IslandData.Flags & kIslandAtVertex) && !(island->Flags & kIslandNotHatched));
  return ring;
}

// One island ring with the sides it still follows.
struct OpenRing {
  IslandPolygon Ring;
  std::vector<IslandReturnPoint> Back;
  bool Open[2] = {false, false};
  bool Sided = false;  // one side's ring between footpath and bays
  IslandSizes Sizes;
};

// Adds a point on the ring's way out (side 0, or a one-sided ring) or to
// its way back (side 1 of a ring across both sides).
void Put(const IslandContext& context, OpenRing* ring, int32_t side, const sPoint& point, double radius) {
  if (side == 1 && !ring->Sided)
    AddIslandReturnPoint(&ring->Back, context.ReturnLimit, point, radius);
  else
    AddIslandPolygonPoint(context.Tolerance, &ring->Ring, point, radius, ring->Sizes.Inner);
}

// One side's part of a ring at a vertex: in from the last bay before the
// vertex (on a fresh ring), to the outer corner, and out to the first bay
// after it or on to the next vertex. True when the side has ended.
bool SidePart(const IslandContext& context, OpenRing* ring, ParkingVertexDetails* vertex, int32_t side,
              bool fresh) {
  ParkingRowDetails* row = context.Row;
  const IslandSizes& sizes = ring->Sizes;
  sPoint point{};
  sPoint far{};
  if (fresh) {
    ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
    ParkingBayDetails* last = previous ? context.Bays->Last(side, previous) : nullptr;
    if (last && GetBaySidePoints(row, last, 1, sizes.Gap, 1, 0, &point, 0, &far) == 1) {
      Put(context, ring, side, point, sizes.Inner);
      Put(context, ring, side, far, sizes.Inner);
      if (ring->Sided) {
        sPoint inner{};
        ParkingInnerCornerPoint(row, vertex, side, &inner);
        AddIslandReturnPoint(&ring->Back, context.ReturnLimit, inner, sizes.Inner);
      }
    } else {
      ParkingInnerCornerPoint(row, vertex, side, &point);
      Put(context, ring, side, point, sizes.Inner);
    }
  }
  ParkingOuterCornerPoint(row, vertex, side, &point);
  Put(context, ring, side, point, sizes.Radius);
  ParkingBayDetails* first = context.Bays->First(side, vertex);
  if (first && GetBaySidePoints(row, first, 0, sizes.Gap, 1, 0, &point, 0, &far) == 1) {
    Put(context, ring, side, far, sizes.Inner);
    Put(context, ring, side, point, sizes.Inner);
    return true;
  }
  if (ParkingVertexDetails* next = NextParkingVertex(vertex)) {
    ParkingOuterCornerPoint(row, next, side, &point);
    Put(context, ring, side, point, sizes.Radius);
    if (ring->Sided) {
      sPoint inner{};
      ParkingInnerCornerPoint(row, next, side, &inner);
      AddIslandReturnPoint(&ring->Back, context.ReturnLimit, inner, sizes.Inner);
    }
    return false;
  }
  ParkingInnerCornerPoint(row, vertex, side, &point);
  Put(context, ring, side, point, sizes.Inner);
  return true;
}

void Close(const IslandContext& context, OpenRing* ring) {
  if (!ring->Ring.Polygon) return;
  CloseIslandPolygon(context.Tolerance, &ring->Ring, &ring->Back, ring->Sizes.Inner);
  ring->Open[0] = ring->Open[1] = false;
}

// Rows whose sides stand on their own or in columns, and staggered rows:
// one ring across both sides, or one per side beside a footpath.
void BuildSideRings(const IslandContext& context) {
  ParkingRowDetails* row = context.Row;
  const bool bothEnabled = row->Sides[0].Enabled && row->Sides[1].Enabled;
  const bool footpath = GetRowPathDepth(row) != 0;
  OpenRing whole;
  OpenRing sided[2];
  sided[0].Sided = sided[1].Sided = true;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    if (vertex->Tangential) continue;
    const bool across = bothEnabled && !(footpath && (vertex->IslandData.Flags & kIslandSplitSides));
    if (across || whole.Ring.Polygon) {
      const bool fresh = !whole.Ring.Polygon;
      if (fresh) {
        whole.Ring = OpenIsland(context, vertex);
        whole.Sizes = SizesAt(context, vertex);
        whole.Open[0] = whole.Open[1] = true;
      }
      for (int32_t side = 0; side < 2; ++side)
        if (whole.Open[side] && row->Sides[side].Enabled && SidePart(context, &whole, vertex, side, fresh))
          whole.Open[side] = false;
      if (!whole.Open[0] && !whole.Open[1]) Close(context, &whole);
      continue;
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (!row->Sides[side].Enabled) continue;
      OpenRing& ring = sided[side];
      const bool fresh = !ring.Ring.Polygon;
      if (fresh) {
        ring.Ring = OpenIsland(context, vertex);
        ring.Sizes = SizesAt(context, vertex);
      }
      if (SidePart(context, &ring, vertex, side, fresh)) Close(context, &ring);
    }
  }
  Close(context, &whole);
  Close(context, &sided[0]);
  Close(context, &sided[1]);
}

// The two ends of a bay's side line, the one on side 0 of the row first.
void EndsBySide(ParkingRowDetails* row, ParkingBayDetails* bay, int32_t end, double gap, sPoint* side0,
                sPoint* side1) {
  sPoint a{};
  sPoint b{};
  GetBaySidePoints(row, bay, end, gap, 1, 0, &a, 0, &b);
  const double direction = GetParkingVertexAngle(bay->Vertex);
  const double cross = std::cos(direction) * (b.y - a.y) - std::sin(direction) * (b.x - a.x);
  *side0 = cross > 0 ? b : a;
  *side1 = cross > 0 ? a : b;
}

// Rows whose bays span both sides: one ring per island between the bays
// before and after it.
void BuildCentredRings(const IslandContext& context) {
  ParkingRowDetails* row = context.Row;
  OpenRing ring;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    if (vertex->Tangential) continue;
    const bool fresh = !ring.Ring.Polygon;
    if (fresh) {
      ring.Ring = OpenIsland(context, vertex);
      ring.Sizes = SizesAt(context, vertex);
      ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
      if (ParkingBayDetails* last = previous ? context.Bays->Last(-1, previous) : nullptr) {
        sPoint side0{};
        sPoint side1{};
        EndsBySide(row, last, 1, ring.Sizes.Gap, &side0, &side1);
        Put(context, &ring, 0, side0, ring.Sizes.Inner);
        Put(context, &ring, 1, side1, ring.Sizes.Inner);
      }
    }
    sPoint corner{};
    for (int32_t side = 0; side < 2; ++side) {
      ParkingOuterCornerPoint(row, vertex, side, &corner);
      Put(context, &ring, side, corner, ring.Sizes.Radius);
    }
    if (ParkingBayDetails* first = context.Bays->First(-1, vertex)) {
      sPoint side0{};
      sPoint side1{};
      EndsBySide(row, first, 0, ring.Sizes.Gap, &side0, &side1);
      Put(context, &ring, 0, side0, ring.Sizes.Inner);
      Put(context, &ring, 1, side1, ring.Sizes.Inner);
      Close(context, &ring);
    } else if (ParkingVertexDetails* next = NextParkingVertex(vertex)) {
      for (int32_t side = 0; side < 2; ++side) {
        ParkingOuterCornerPoint(row, next, side, &corner);
        Put(context, &ring, side, corner, ring.Sizes.Radius);
      }
    }
  }
  Close(context, &ring);
}

}  // namespace

int32_t BuildParkingRowIslands(ParkingRowDetails* row) {
  if (!row) return 1;
  IslandContext context;
  context.Row = row;
  context.Factor = ParkingRowFactor(row);
  context.Tolerance = ParkingTolerance(row);
  context.ReturnLimit = kReturnPointsPerVertex * static_cast<size_t>(ParkingRowVertexCount(row));
  const ParkingBayEnds bays(row);
  context.Bays = &bays;
  const int32_t mode = GetParkingRowLayoutMode(row);
  if (mode == kParkingModeCentred || mode == kParkingModeAlternateFrom0 || mode == kParkingModeAlternateFrom1)
    BuildCentredRings(context);
  else
    BuildSideRings(context);
  return 1;
}

// ---------------------------------------------------------------------------
// Safety zones

namespace {

struct ZoneRing {
  IslandPolygon Ring;
  std::vector<IslandReturnPoint> Back;
  int32_t Side = -1;
};

}  // namespace

int32_t BuildBaySafetyZonePolygons(ParkingRowDetails* row) {
  if (!row) return 1;
  const double factor = ParkingRowFactor(row);
  const double tolerance = ParkingTolerance(row);
  size_t bayCount = 0;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) ++bayCount;
  // Each bay gives at most six return points.
  const size_t limit = 6 * bayCount;
  ZoneRing open;
  auto close = [&] {
    if (open.Ring.Polygon) CloseIslandPolygon(tolerance, &open.Ring, &open.Back, 0);
    open = ZoneRing{};
  };
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    const ParkingLayoutStandardSafetyZone* zone = bay->BayType ? bay->BayType->SafetyZone : nullptr;
    const int32_t side = ParkingBaySide(bay);
    if (open.Side != side) close();
    const ParkingBaySideLine& end0 = bay->SideLines[0];
    const ParkingBaySideLine& end1 = bay->SideLines[1];
    const bool before = end0.SafetyZoneCurbWidth != 0 || end0.SafetyZoneShaired;
    const bool after = end1.SafetyZoneCurbWidth != 0 || end1.SafetyZoneShaired;
    const double bayOffset = zone ? StdValue(zone->SafetyZoneBayOffset, factor) : 0;
    const double entrance = std::max(0.0, bay->SafetyZoneDepth - bayOffset);
    // The offset keeps the zone off the bay marking only where an entrance
    // strip lies beyond it; without one the zones reach the side lines.
    const double offset = entrance > 0 ? bayOffset : 0;
    if (!zone || !(zone->Flags & kSafetyZoneDrawn) || (entrance == 0 && !before && !after)) {
      close();
      continue;
    }
    const ParkingLayoutStandardBayMarking* marking = bay->BayType->BayMarking;
    const double inset = offset + (marking ? StdValue(marking->SidelineHairpinSeparation, factor) / 2 : 0);
    const double radius = StdValue(zone->SafetyZoneRadius, factor);
    const double depth = bay->SafetyZoneDepth;
    const bool continuing = open.Ring.Polygon && end0.SafetyZoneShaired;
    if (!continuing) close();
    auto start = [&] {
      if (!open.Ring.Polygon)
        open.Ring.Polygon = NewPolygon(row, zone->SafetyZoneAttribs, end0.Angle, zone->Flags,
                                       zone->SafetyZoneHatchGap, zone->SafetyZoneHatchAngle,
                                       zone->SafetyZoneCrossHatchAngle);
      open.Side = side;
    };
    auto add = [&](const sPoint& p, double r) { AddIslandPolygonPoint(tolerance, &open.Ring, p, r, 0); };
    auto back = [&](const sPoint& p) { AddIslandReturnPoint(&open.Back, limit, p, 0); };
    // Points of side line e: kept `inset` inside the zone (front), or on the
    // zone's outer line (outer), or on the line itself; `reach` past the
    // line's length.
    auto front = [&](int32_t e, double reach, sPoint* near, sPoint* far) {
      GetBaySidePoints(row, bay, e, inset, 0, 0, near, reach, far);
    };
    auto outer = [&](int32_t e, double reach, sPoint* near, sPoint* far) {
      GetBaySidePoints(row, bay, e, -inset, 1, 0, near, reach, far);
    };
    auto plain = [&](int32_t e, double reach, sPoint* far) { GetBaySidePoints(row, bay, e, 0, 0, 0, nullptr, reach, far); };
    sPoint near{};
    sPoint far{};
    if (entrance > 0) {
      // One ring round the bay's entrance: out along the zone before, across
      // the entrance strip, back along the zone after; a shared zone after
      // the bay carries the ring on to the next bay.
      start();
      if (before && !continuing) {
        outer(0, depth, &near, &far);
        add(near, 0);
        add(far, radius);
      } else {
        plain(0, depth, &far);
        add(far, radius);
      }
      if (before) {
        front(0, offset, &near, &far);
        back(near);
        back(far);
      } else {
        plain(0, offset, &far);
        back(far);
      }
      if (after && !end1.SafetyZoneShaired) {
        outer(1, depth, &near, &far);
        add(far, radius);
        add(near, 0);
      } else {
        plain(1, depth, &far);
        add(far, radius);
      }
      if (after) {
        front(1, offset, &near, &far);
        back(far);
        back(near);
      } else {
        plain(1, offset, &far);
        back(far);
      }
      if (!(after && end1.SafetyZoneShaired)) close();
      continue;
    }
    // Without an entrance strip each zone is a ring of its own whose far end
    // is rounded; a zone before that the previous bay's shared zone covers
    // takes none.
    auto zoneRing = [&](int32_t e) {
      sPoint frontNear{};
      sPoint frontFar{};
      sPoint outerNear{};
      sPoint outerFar{};
      front(e, 0, &frontNear, &frontFar);
      outer(e, 0, &outerNear, &outerFar);
      start();
      add(frontFar, 0);
      add(frontNear, 0);
      add(outerNear, 0);
      add(outerFar, 0);
      RoundSafetyZoneEnd(&open.Ring, radius);
      close();
    };
    if (before && !end0.SafetyZoneShaired && end0.SafetyZoneCurbWidth > 2 * inset) zoneRing(0);
    close();
    if (after && end1.SafetyZoneCurbWidth > 2 * inset) zoneRing(1);
  }
  close();
  return 1;
}
