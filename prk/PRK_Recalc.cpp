// Recalculation of a parking row: the side geometry, the layout mode, the
// placement of the bays segment by segment, their numbering and the
// polygons; with the geometric rules shared by the layout, the islands, the
// drawing and the grips.
#include "prk/PRK_Recalc.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clay/CLAY_Units.h"
#include "DrawingSettings.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"
#include "prk/PRK_Islands.h"
#include "prk/PRK_Layout.h"
#include "prk/PRK_ParkingRow.h"
#include "Slots.h"

namespace {

constexpr int32_t kSegmentTooLongMessage = 10426;  // "ERROR: Row not calculated as a segment is longer than 2km."
// A stored unit is a micrometre, which makes 2 km 2,000,000,000. RecalcParkingRow multiplies this
// by the row's factor before comparing it with lengths measured in the drawing.
constexpr double kSegmentLimit = 2000000000.0;      // stored units: 2 km
constexpr int32_t kMessageChars = 256;
constexpr int32_t kRightHandTraffic = 1;
constexpr int32_t kLeftHandTraffic = 2;

// cos/sin of an angle, 0 where the angle is square (so that a square corner
// or bay adds no slant) and where the sine vanishes (the caller's "when the
// angle is not 0").
double Cotangent(double angle) {
  const double s = std::sin(angle);
  if (std::fabs(s) < 1e-12) return 0;
  const double c = std::cos(angle) / s;
  // The cosine of a right angle comes out near 6e-17 rather than 0, so tiny quotients are snapped
  // to 0 to keep square corners free of any offset.
  return std::fabs(c) < 1e-12 ? 0 : c;
}

// The point keeps the height of `from`; a negative distance steps backwards along the angle.
sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

// Angles are stored in thousandths of a degree, so 45000 gives 45. A side without an angle record
// counts as square, 90.
double StoredAngleDegrees(const ParkingSideDetails& side) {
  return side.Angle ? side.Angle->Angle / 1000.0 : 90.0;
}

// A set direction decides by itself: 1 is forward, any other non-zero value backward. With 0 the
// traffic convention decides, so side 0 runs forward in right-hand traffic and side 1 in left-hand
// traffic; for any other convention value neither does.
bool SideFlowsForward(const ParkingRowDetails* row, int32_t s) {
  const int32_t travel = row->Sides[s].DirectionOfTravel;
  const int32_t convention = row->HostData.DrivingConvention;
  if (travel == 1) return true;
  if (travel != 0) return false;
  return s == 0 ? convention == kRightHandTraffic : convention == kLeftHandTraffic;
}

// Two sides without an angle record match. One with a record and one without do not, because the
// comparison is then between the pointers.
bool SameAngle(const ParkingRowDetails* row) {
  const ParkingSideDetails& a = row->Sides[0];
  const ParkingSideDetails& b = row->Sides[1];
  if (!a.Angle || !b.Angle) return a.Angle == b.Angle;
  return a.Angle->Angle == b.Angle->Angle;
}

// Both sides flow alike and lean alike, or flow opposite and lean opposite.
bool SidesMatch(const ParkingRowDetails* row) {
  const bool sameFlow = BaySideFlowDirection(row, 0) == BaySideFlowDirection(row, 1);
  const bool sameLean = (row->Sides[0].BaysAngledAgainstFlow != 0) == (row->Sides[1].BaysAngledAgainstFlow != 0);
  return sameFlow == sameLean;
}

// Counts by walking the list, so the cost grows with the number of vertices.
int32_t VertexCount(const ParkingRowDetails* row) {
  int32_t count = 0;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

// Each loop takes the list's head again after the freer has unlinked it, so no pointer to a freed
// record is followed.
void FreeCalculated(ParkingRowDetails* row) {
  while (auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head)) DropParkingBayDetails(&bay);
  while (auto* polygon = static_cast<ParkingPolygonDetails*>(row->Polygons.Head)) DropParkingPolygonDetails(&polygon);
}

// Numbers the bays of each enabled side from its start number, vertex by
// vertex in the side's direction and within a vertex in the bays' order.
// One walk over the bays sorts them by vertex: a walk per vertex made a row
// cost its bay count once for every segment.
void NumberBays(ParkingRowDetails* row) {
  // All numbers are cleared first because the pass below skips disabled sides and unnumbered bay
  // types. Their bays must end at 0, which NumberedWith reads as not numbered.
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next)
    static_cast<ParkingBayDetails*>(item)->Number = 0;
  // Maps each vertex to its place in the row, so that a bay can be filed under its segment without
  // searching the vertex list.
  std::unordered_map<const ParkingVertexDetails*, size_t> positions;
  for (void* v = row->Vertices.Head; v; v = HeaderOf(v)->Next)
    positions.emplace(static_cast<const ParkingVertexDetails*>(v), positions.size());
  std::vector<std::vector<ParkingBayDetails*>> byVertex(positions.size());
  // One counter serves both sides. If side 0 starts at 1 and numbers 12 bays, a side 1 with start
  // number 0 goes on at 13. It is 64 bits wide so that it can pass INT32_MAX without overflowing.
  int64_t counter = 1;
  for (int32_t s = 0; s < 2; ++s) {
    const ParkingSideDetails& side = row->Sides[s];
    if (!side.Enabled) continue;
    // A negative start number counts upwards from its absolute value but from the far end of the
    // row: -5 gives 5 to the last bay, 6 to the one before it. Widening before std::abs matters,
    // as the lowest int32_t has no positive counterpart in 32 bits.
    if (side.StartBayNumber != 0) counter = std::abs(static_cast<int64_t>(side.StartBayNumber));
    const bool forward = side.StartBayNumber >= 0;
    for (std::vector<ParkingBayDetails*>& bays : byVertex) bays.clear();
    // In the backward direction the bays are collected from the tail, which reverses their order
    // within a vertex; the loop further down reverses the order of the vertices to match.
    void* item = forward ? row->Bays.Head : row->Bays.Tail;
    for (; item; item = forward ? HeaderOf(item)->Next : HeaderOf(item)->Previous) {
      auto* bay = static_cast<ParkingBayDetails*>(item);
      if (ParkingBaySide(bay) != s) continue;
      if (bay->BayType && (bay->BayType->Flags & kBayTypeUnnumbered)) continue;
      // A bay whose vertex is not in the row's list is left out and keeps the number 0.
      const auto found = positions.find(bay->Vertex);
      if (found != positions.end()) byVertex[found->second].push_back(bay);
    }
    for (size_t i = 0; i < byVertex.size(); ++i)
      for (ParkingBayDetails* bay : byVertex[forward ? i : byVertex.size() - 1 - i]) {
        // Numbers past the 32-bit range all stop at INT32_MAX instead of wrapping to negative
        // values.
        bay->Number = static_cast<int32_t>(std::min<int64_t>(counter, INT32_MAX));
        ++counter;
      }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Small rules

double ParkingRowFactor(const ParkingRowDetails* row) {
  const double factor = row ? row->HostData.DBUToDUFactorDistance : 0.0;
  // A missing row or a factor of 0 counts as 1, so callers can multiply and divide by the result
  // without a check of their own.
  return factor != 0 ? factor : 1.0;
}

// A thousand stored units are one millimetre, given here in the drawing's units.
double ParkingTolerance(const ParkingRowDetails* row) { return StdValue(1000, ParkingRowFactor(row)); }

ParkingVertexDetails* NextParkingVertex(const ParkingVertexDetails* vertex) {
  return vertex ? static_cast<ParkingVertexDetails*>(vertex->Header.Next) : nullptr;
}
ParkingVertexDetails* PreviousParkingVertex(const ParkingVertexDetails* vertex) {
  return vertex ? static_cast<ParkingVertexDetails*>(vertex->Header.Previous) : nullptr;
}

// The -1 for a bay without side equals neither side index. Do not pass it on to
// FindFirstParkingBay or FindLastParkingBay as a side, since -1 means either side there.
int32_t ParkingBaySide(const ParkingBayDetails* bay) {
  return bay && bay->Side ? bay->Side->SideDetailsID : -1;
}

// A segment belongs to the vertex it starts at, so the last vertex has length 0. A bulged segment
// is measured along its arc, not along its chord.
double GetParkingSegmentLength(const ParkingVertexDetails* vertex) {
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next) return 0;
  if (vertex->Bulge != 0) return BulgeArcLength(&vertex->Point, &next->Point, vertex->Bulge);
  return Distance2D(&vertex->Point, &next->Point);
}

// Gives the direction in which the row leaves the vertex. The last vertex has no segment of its
// own and takes the direction in which the previous one arrives; a lone vertex gives 0. On an arc
// the tangent at the vertex is used, with the chord's direction as fallback when no tangent can be
// found.
double GetParkingVertexAngle(const ParkingVertexDetails* vertex) {
  if (!vertex) return 0;
  double angle = 0;
  if (const ParkingVertexDetails* next = NextParkingVertex(vertex)) {
    if (vertex->Bulge != 0 && PointOnBulgeArcTangentAngle(&vertex->Point, &next->Point, vertex->Bulge,
                                                          &vertex->Point, &angle))
      return angle;
    return LineAngle(&vertex->Point, &next->Point);
  }
  if (const ParkingVertexDetails* previous = PreviousParkingVertex(vertex)) {
    if (previous->Bulge != 0 && PointOnBulgeArcTangentAngle(&previous->Point, &vertex->Point, previous->Bulge,
                                                            &vertex->Point, &angle))
      return angle;
    return LineAngle(&previous->Point, &vertex->Point);
  }
  return 0;
}

// The vertex's own data comes first, then the standard's bend data for a vertex with neighbours on
// both sides, or its end data otherwise. The result points into the vertex or the standard and
// lasts no longer than they do. It does not tell whether an island is placed there: callers test
// kIslandAtVertex themselves.
const ParkingIslandData* GetVertexIslandData(const ParkingLayoutStandard* standard,
                                             const ParkingVertexDetails* vertex) {
  if (!vertex) return nullptr;
  if (vertex->IslandData.Flags & kIslandOwnData) return &vertex->IslandData;
  if (!standard) return nullptr;
  if (PreviousParkingVertex(vertex) && NextParkingVertex(vertex)) return &standard->BendIslandData;
  return &standard->EndIslandData;
}

// Two flag words are read: the vertex's own says whether there is an island at all, while the data
// that applies to it, possibly the standard's, says whether it takes a share.
bool IslandTakesShare(const ParkingRowDetails* row, const ParkingVertexDetails* vertex) {
  if (!row || !vertex || !(vertex->IslandData.Flags & kIslandAtVertex)) return false;
  const ParkingIslandData* island = GetVertexIslandData(row->Standard, vertex);
  return island && (island->Flags & kIslandTakesShare);
}

// The width is settled in rising order of priority: the standard's size for the side, then the bay
// type's own width, then the width of the special bay record. When the size lookup fails the call
// still returns true, with length 0 and whatever width the later steps supply.
bool GetParkingBayValues(const ParkingRowDetails* row, int32_t side, int32_t vertexNumber, int32_t bayNumber,
                         ParkingBayValues* values) {
  if (!values) return false;
  *values = ParkingBayValues{};
  if (!row || side < 0 || side > 1) return false;
  const ParkingSideDetails& details = row->Sides[side];
  const double factor = ParkingRowFactor(row);
  // A vertex or bay number of 0 asks for the side's plain values, without any special bay.
  // CalcParkingRowSideGeometry and PlaceParkingRowBays call it that way.
  const ParkingSpecialBayDetails* special =
      vertexNumber != 0 && bayNumber != 0 ? FindSpecialBayRecord(row, vertexNumber, bayNumber, side) : nullptr;
  ParkingLayoutStandardBayType* bayType = special && special->BayType ? special->BayType : details.BayType;
  values->BayType = bayType;
  BaySizeData size{};
  if (GetBaySizeData(row->Standard, details.ServiceType, details.VehicleClass, details.Angle, factor, factor,
                     &size) == 1) {
    values->Length = size.Length;
    values->Width = size.Width;
  }
  if (bayType && (bayType->Flags & kBayTypeOwnWidth) && bayType->BayWidth > 0)
    values->Width = StdValue(bayType->BayWidth, factor);
  if (special && special->Width > 0) values->Width = StdValue(special->Width, factor);
  // The sine comes from CalcParkingRowSideGeometry, so the along-row values are right only after
  // that has run for the side. That function may itself call this one first because it reads just
  // Length and Width.
  const double sine = details.SinBayAngle;
  // A slanted bay takes up more of the row than its own width: 2.5 wide at 45 degrees needs 2.5 /
  // 0.7071 = 3.54 along the row. A sine of 0 leaves the width unchanged.
  auto alongRow = [sine](double value) { return sine != 0 ? value / sine : value; };
  values->WidthAlongRow = alongRow(values->Width);
  values->Stretch = bayType && (bayType->Flags & kBayTypeStretch) ? 1 : 0;
  if (const ParkingLayoutStandardSafetyZone* zone = bayType ? bayType->SafetyZone : nullptr) {
    values->SharedZone = zone->Flags & kSafetyZoneShared ? 1 : 0;
    values->ZoneDepth = StdValue(zone->EntranceSafetyZoneDepth, factor);
    double first = StdValue(zone->PassangerSafetyZoneWidth, factor);
    double second = StdValue(zone->DriverSafetyZoneWidth, factor);
    const int32_t convention = row->HostData.DrivingConvention;
    // Passenger and driver widths change places on the side that runs backward under automatic
    // travel, as in SideFlowsForward. A direction set on the side itself plays no part here.
    if ((side == 0 && convention == kLeftHandTraffic) || (side == 1 && convention == kRightHandTraffic))
      std::swap(first, second);
    values->FirstZoneWidth = first;
    values->SecondZoneWidth = second;
    values->FirstZoneAlongRow = alongRow(first);
    values->SecondZoneAlongRow = alongRow(second);
  }
  return true;
}

int32_t GetParkingRowSideValues(const ParkingRowDetails* row, int32_t side, double* footpathDepth,
                                double* sideDepth, double* aisleWidth) {
  // The outputs are cleared before the checks, so they hold 0 both on failure and for a disabled
  // side, which counts as success. The side depth is the one last stored by
  // CalcParkingRowSideGeometry.
  if (footpathDepth) *footpathDepth = 0;
  if (sideDepth) *sideDepth = 0;
  if (aisleWidth) *aisleWidth = 0;
  if (!row || side < 0 || side > 1) return -1;
  const ParkingSideDetails& details = row->Sides[side];
  if (!details.Enabled) return 1;
  if (footpathDepth) *footpathDepth = GetRowPathDepth(row);
  if (sideDepth) *sideDepth = details.SideDepth;
  if (aisleWidth) {
    const double factor = ParkingRowFactor(row);
    BaySizeData size{};
    // Automatic travel, 0, takes the two-way aisle width and a fixed direction the one-way width.
    // If the size is not found the width stays 0.
    if (GetBaySizeData(row->Standard, details.ServiceType, details.VehicleClass, details.Angle, factor, factor,
                       &size) == 1)
      *aisleWidth = details.DirectionOfTravel == 0 ? size.AisleWidthTwoWay : size.AisleWidthOneWay;
  }
  return 1;
}

sPoint ParkingRunAisleMiddle(ParkingRowDetails* row, ParkingBayDetails* first, ParkingBayDetails* last, int32_t side,
                             bool back, sPoint* start) {
  const double reach = ParkingSideAisleWidth(row, side) / 2;
  sPoint a{};
  sPoint b{};
  if (back) {
    GetBaySidePoints(row, first, 0, 0, 1, reach, &a, 0, nullptr);
    GetBaySidePoints(row, last, 1, 0, 1, reach, &b, 0, nullptr);
  } else {
    GetBaySidePoints(row, first, 0, 0, 1, 0, nullptr, reach, &a);
    GetBaySidePoints(row, last, 1, 0, 1, 0, nullptr, reach, &b);
  }
  if (start) *start = a;
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

double ParkingSideAisleWidth(const ParkingRowDetails* row, int32_t side) {
  double aisle = 0;
  if (GetParkingRowSideValues(row, side, nullptr, nullptr, &aisle) != 1) return 0;
  const double degrees = StoredAngleDegrees(row->Sides[side]);
  // An angle of 0 is treated as square, just like 90.
  if (degrees == 0 || degrees == 90) return aisle;
  const double sine = std::sin(degrees * kDegreesToRadians);
  // Converts the width square to the aisle into the distance along the bay's slanted line: an
  // aisle of 6 at 30 degrees is crossed in 6 / 0.5 = 12.
  return sine != 0 ? aisle / std::fabs(sine) : aisle;
}

// ---------------------------------------------------------------------------
// Corners and clearances

double ParkingCornerLineAngle(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                              double* relative, double* relativeSine) {
  double c = 0;
  double b = kHalfPi;
  const ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  const ParkingSideDetails& details = row->Sides[side];
  // At an end of the row the line follows the side's curb angle; at an inner vertex it follows the
  // bisector of the two segments, so that both share one corner line. Side 0 is turned to the left
  // of the row direction and side 1 to the right: with a square curb they lie a quarter turn
  // either way.
  const bool inner = previous && next;
  if (!previous) {
    c = GetParkingVertexAngle(vertex);
    b = StdAngle(details.StartCurbAngle);
  } else {
    // After an arc the previous vertex would give the tangent at the arc's start. The vertex
    // itself is asked instead, which at the end of the row is the tangent where the arc arrives.
    c = previous->Bulge != 0 ? GetParkingVertexAngle(vertex) : GetParkingVertexAngle(previous);
    if (next) {
      const double f = GetParkingVertexAngle(vertex);
      b = modAngle(MidAngle(f, c) + kHalfPi - f);
    } else {
      b = StdAngle(details.EndCurbAngle);
    }
  }
  double rel = b;
  double absolute = side == 1 ? modAngle(c - b) : modAngle(c + b);
  if (inner) {
    // The two sides see the bisector from opposite directions, so their relative angles add up to
    // 180 degrees: 100 on side 1 is 80 on side 0.
    rel = side == 1 ? b : kPi - b;
    absolute = side == 1 ? modAngle(c - b) : modAngle(c + kPi - b);
  }
  if (relative) *relative = rel;
  if (relativeSine) *relativeSine = std::sin(rel);
  return absolute;
}

namespace {

// A point on the corner line at a depth measured square to the row.
sPoint CornerPointAt(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side, double depth) {
  double sine = 0;
  const double direction = ParkingCornerLineAngle(row, vertex, side, nullptr, &sine);
  // A depth of 5 on a corner line at 45 degrees needs 5 / 0.7071 = 7.07 along the line. When the
  // line runs almost parallel to the row the depth is used as the distance, since the division
  // would send the point towards infinity.
  const double distance = std::fabs(sine) > 1e-12 ? depth / sine : depth;
  return Along(vertex->Point, direction, distance);
}

}  // namespace

void ParkingInnerCornerPoint(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                             sPoint* point) {
  if (!row || !vertex || !point || side < 0 || side > 1) return;
  *point = CornerPointAt(row, vertex, side, GetRowPathDepth(row));
}

void ParkingOuterCornerPoint(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                             sPoint* point) {
  if (!row || !vertex || !point || side < 0 || side > 1) return;
  *point = CornerPointAt(row, vertex, side, GetRowPathDepth(row) + row->Sides[side].SideDepth);
}

void ParkingCornerHandlePoints(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                               sPoint* first, sPoint* second) {
  if (!row || !vertex || side < 0 || side > 1) return;
  // Both handles lie on the corner line beyond the outer corner, at four and five thirds of its
  // depth: a depth of 6 puts them at 8 and 10, measured square to the row.
  const double depth = GetRowPathDepth(row) + row->Sides[side].SideDepth;
  if (first) *first = CornerPointAt(row, vertex, side, depth * 4.0 / 3.0);
  if (second) *second = CornerPointAt(row, vertex, side, depth * 5.0 / 3.0);
}

namespace {

// The island at a vertex: its inside and kerb widths (half of each at a
// bend) and its gap, all 0 without one.
struct IslandWidths {
  double Inside = 0;
  double Kerb = 0;
  double Gap = 0;
};

IslandWidths IslandWidthsAt(const ParkingRowDetails* row, const ParkingVertexDetails* vertex) {
  IslandWidths widths;
  const ParkingIslandData* island = GetVertexIslandData(row->Standard, vertex);
  if ((vertex->IslandData.Flags & kIslandAtVertex) && island) {
    const double factor = ParkingRowFactor(row);
    widths.Inside = StdValue(island->InternalMinWidth, factor);
    widths.Kerb = StdValue(island->CurbMinWidth, factor);
    widths.Gap = StdValue(island->CurbGap, factor);
    // At a bend the segments on either side each give up half the island, but each keeps the full
    // gap. An inside width of 2 with a gap of 0.5 costs each segment 1.5.
    if (PreviousParkingVertex(vertex) && NextParkingVertex(vertex)) {
      widths.Inside /= 2;
      widths.Kerb /= 2;
    }
  }
  return widths;
}

// Finds how much of the segment, measured along the row, must stay free of bays next to the
// vertex. The island is compared at two depths, at the row line through its inside width and at
// the bays' outer edge through its kerb width, and the larger need wins. It reads the side depth
// and bay angle, so CalcParkingRowSideGeometry must have run.
double Clearance(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex, bool atStart) {
  if (!row || !vertex || side < 0 || side > 1) return 0;
  const IslandWidths widths = IslandWidthsAt(row, vertex);
  const double a = widths.Inside;
  const double b = widths.Kerb;
  const double gap = widths.Gap;
  const double depth = row->Sides[side].SideDepth;
  double theta = 0;
  ParkingCornerLineAngle(row, vertex, side, &theta, nullptr);
  // Side 1 stores its bay direction as a negative offset; the slant's effect along the row needs
  // its size alone.
  const double phi = std::fabs(row->Sides[side].BayDirectionOffset);
  double kept = 0;
  if (atStart) {
    // The corner angle was measured against the arriving segment. The start of the leaving segment
    // sees the same line from the other direction, hence the mirrored angle; the first vertex has
    // no arriving segment and needs none.
    if (PreviousParkingVertex(vertex)) theta = MirrorAngle(theta);
    kept = b + depth * Cotangent(theta) - depth * Cotangent(phi);
  } else {
    // With square bays the last term is 0. A kerb width of 1, a depth of 5 and a corner at 135
    // degrees, which leans back over the segment, give 1 + 5 = 6; at 45 degrees the result is -4,
    // and the inside width or 0 takes over below.
    kept = b - depth * Cotangent(theta) + depth * Cotangent(phi);
  }
  const double widest = std::max(a, kept);
  return (widest > 0 ? widest : 0) + gap;
}

}  // namespace

double ParkingSegmentStartClearance(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex) {
  return Clearance(row, side, vertex, true);
}

double ParkingSegmentEndClearance(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex) {
  return Clearance(row, side, vertex, false);
}

double ParkingVertexIslandRoom(const ParkingRowDetails* row, const ParkingVertexDetails* vertex) {
  if (!row || !vertex) return 0;
  // Unlike Clearance this leaves out the slant of corner and bays, so it is the room of the island
  // alone, the same for both sides.
  const IslandWidths widths = IslandWidthsAt(row, vertex);
  const double widest = std::max(widths.Inside, widths.Kerb);
  return (widest > 0 ? widest : 0) + widths.Gap;
}

// ---------------------------------------------------------------------------
// Bays

namespace {

// A numbered bay whose type carries the flag.
bool NumberedWith(const ParkingBayDetails* bay, int32_t flag) {
  return bay->Number != 0 && bay->BayType && (bay->BayType->Flags & flag);
}

// The first (last) bay in list order of the side and vertex that, with
// needFirst, is numbered with type flag 0x4 and, with needLast, is numbered
// with type flag 0x8; null when none is.
ParkingBayDetails* FindBay(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex,
                           bool needFirst, bool needLast, bool forward) {
  if (!row) return nullptr;
  void* item = forward ? row->Bays.Head : row->Bays.Tail;
  for (; item; item = forward ? HeaderOf(item)->Next : HeaderOf(item)->Previous) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    // A side of -1 accepts bays of either side, just as a null vertex accepts those of any
    // segment.
    if (side != -1 && ParkingBaySide(bay) != side) continue;
    if (vertex && bay->Vertex != vertex) continue;
    if (needFirst && !NumberedWith(bay, kBayTypeFirst)) continue;
    if (needLast && !NumberedWith(bay, kBayTypeLast)) continue;
    return bay;
  }
  return nullptr;
}

// The row direction at a bay: the arc's tangent at the side line's start on
// a bulged segment, else the direction of the bay's segment.
double RowDirectionAtBay(const ParkingBayDetails* bay, const sPoint& at) {
  const ParkingVertexDetails* vertex = bay->Vertex;
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  double angle = 0;
  if (vertex && next && vertex->Bulge != 0 &&
      PointOnBulgeArcTangentAngle(&vertex->Point, &next->Point, vertex->Bulge, &at, &angle))
    return angle;
  return GetParkingVertexAngle(vertex);
}

}  // namespace

ParkingBayDetails* FindFirstParkingBay(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex,
                                       bool needFirst, bool needLast) {
  return FindBay(row, side, vertex, needFirst, needLast, true);
}

ParkingBayDetails* FindLastParkingBay(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex,
                                      bool needFirst, bool needLast) {
  return FindBay(row, side, vertex, needFirst, needLast, false);
}

// Collects the first and last bays in one walk, so that later lookups need no walk of their own.
// The entries are plain pointers to the row's bays: once a recalculation frees those, the object
// must be built anew.
ParkingBayEnds::ParkingBayEnds(const ParkingRowDetails* row) : row_(row) {
  if (!row) return;
  const ParkingVertexDetails* vertex = nullptr;
  Ends* ends = nullptr;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    auto* bay = static_cast<ParkingBayDetails*>(item);
    // A segment's bays lie together: look its entry up once for the run.
    if (!ends || bay->Vertex != vertex) {
      vertex = bay->Vertex;
      ends = &byVertex_[vertex];
    }
    const int32_t side = ParkingBaySide(bay);
    for (Ends* e : {&any_, ends}) {
      // Slot 0 holds the ends over both sides, slot 1 those of side 0 and slot 2 those of side 1.
      // A bay without a side enters slot 0 alone.
      for (int32_t slot : {0, side == 0 ? 1 : side == 1 ? 2 : -1}) {
        if (slot < 0) continue;
        // The first bay met stays and the last is overwritten each time, which leaves the two ends
        // in list order.
        if (!e->First[slot]) e->First[slot] = bay;
        e->Last[slot] = bay;
      }
    }
  }
}

// A null vertex asks for the whole row. A vertex without bays has no entry and gives null, which
// First and Last pass on as no bay.
const ParkingBayEnds::Ends* ParkingBayEnds::EndsOf(const ParkingVertexDetails* vertex) const {
  if (!vertex) return &any_;
  const auto found = byVertex_.find(vertex);
  return found != byVertex_.end() ? &found->second : nullptr;
}

ParkingBayDetails* ParkingBayEnds::First(int32_t side, const ParkingVertexDetails* vertex) const {
  // A side other than a row's two is asked the long way.
  if (side < -1 || side > 1) return FindFirstParkingBay(row_, side, vertex, false, false);
  const Ends* ends = EndsOf(vertex);
  // Adding 1 turns the side into its slot, so -1, either side, reads slot 0.
  return ends ? ends->First[side + 1] : nullptr;
}

ParkingBayDetails* ParkingBayEnds::Last(int32_t side, const ParkingVertexDetails* vertex) const {
  if (side < -1 || side > 1) return FindLastParkingBay(row_, side, vertex, false, false);
  const Ends* ends = EndsOf(vertex);
  return ends ? ends->Last[side + 1] : nullptr;
}

int32_t GetBaySidePoints(ParkingRowDetails* row, ParkingBayDetails* bay, int32_t sideLine, double gap,
                         int32_t applyZone, double backExtension, sPoint* start, double forwardExtension,
                         sPoint* end) {
  if (!row || !bay || sideLine < 0 || sideLine > 1) return -1;
  const ParkingBaySideLine& line = bay->SideLines[sideLine];
  const double sigma = sideLine == 0 ? -1.0 : 1.0;
  // The direction is taken at the line's own start, so on an arc the two lines of a bay may be
  // shifted in slightly different directions.
  const double d = RowDirectionAtBay(bay, line.Point);
  const double sideways = sigma * ((applyZone && line.SafetyZoneCurbWidth != 0 ? line.SafetyZoneCurbWidth : 0) + gap);
  if (start) {
    sPoint p = backExtension != 0 ? Along(line.Point, line.Angle, -backExtension) : line.Point;
    *start = Along(p, d, sideways);
  }
  if (end) *end = Along(Along(line.Point, line.Angle, forwardExtension + line.Length), d, sideways);
  return 1;
}

int32_t GetBayBoxPoints(ParkingRowDetails* row, ParkingBayDetails* bay, double frontOffset, sPoint* front,
                        double backOffset, sPoint* back) {
  if (!row || !bay) return -1;
  const ParkingBaySideLine& a = bay->SideLines[0];
  const ParkingBaySideLine& b = bay->SideLines[1];
  const sPoint aEnd = Along(a.Point, a.Angle, a.Length);
  const sPoint bEnd = Along(b.Point, b.Angle, b.Length);
  const sPoint c0{(a.Point.x + b.Point.x) / 2, (a.Point.y + b.Point.y) / 2, 0};
  const sPoint c1{(aEnd.x + bEnd.x) / 2, (aEnd.y + bEnd.y) / 2, 0};
  const double dx = c1.x - c0.x;
  const double dy = c1.y - c0.y;
  const double lengthSquared = dx * dx + dy * dy;
  auto project = [&](const sPoint& p) {
    if (lengthSquared <= 0) return c0;
    const double t = ((p.x - c0.x) * dx + (p.y - c0.y) * dy) / lengthSquared;
    return sPoint{c0.x + t * dx, c0.y + t * dy, 0};
  };
  if (front) *front = Along(project(a.Point), a.Angle, frontOffset);
  if (back) *back = Along(project(aEnd), a.Angle, -backOffset);
  return 1;
}

double ParkingBayDepthDirection(const ParkingRowDetails* row, const ParkingBayDetails* bay) {
  if (!row || !bay || !bay->Vertex) return 0;
  const int32_t side = ParkingBaySide(bay);
  const ParkingVertexDetails* next = NextParkingVertex(bay->Vertex);
  if (bay->Vertex->Bulge != 0 && next) {
    // On an arc the segment's single angle does not hold for each bay, so the direction is taken
    // square to the line joining the starts of the bay's two side lines. This points to the right
    // of the row, where side 1 lies; side 0 is turned round.
    const double normal = LineAngle(&bay->SideLines[0].Point, &bay->SideLines[1].Point) - kHalfPi;
    return modAngle(side == 0 ? normal + kPi : normal);
  }
  const double c = GetParkingVertexAngle(bay->Vertex);
  return modAngle(side == 0 ? c + kHalfPi : c - kHalfPi);
}

// ---------------------------------------------------------------------------
// Modes and side geometry

int32_t GetParkingRowLayoutMode(const ParkingRowDetails* row) {
  if (!row) return kParkingModeIndependent;
  const int32_t m = row->BayInterlockMode;
  // The other modes need side 0. Without it the sides are laid out independently.
  if (m != 0 && !row->Sides[0].Enabled) return kParkingModeIndependent;
  const bool footpath = GetRowPathDepth(row) != 0;
  if (m == kParkingModeCentred || m == kParkingModeAlternateFrom0 || m == kParkingModeAlternateFrom1) {
    // In these modes the two sides share one strip, which a footpath between them or unequal
    // angles rule out.
    if (footpath) return kParkingModeAligned;
    const ParkingLayoutStandardValidAngle* angle0 = row->Sides[0].Angle;
    if (!angle0) return m;
    const ParkingLayoutStandardValidAngle* angle1 = row->Sides[1].Angle;
    if (angle1 && angle1->Angle != angle0->Angle) return kParkingModeAligned;
    // Square bays have no slant that could clash, so flow and lean need no check. Slanted ones
    // fall back to aligned when both flow and lean are the same on the two sides.
    if (angle0->Angle == 0 || angle0->Angle == 90000) return m;
    const bool sameFlow = BaySideFlowDirection(row, 0) == BaySideFlowDirection(row, 1);
    const bool sameLean = (row->Sides[0].BaysAngledAgainstFlow != 0) == (row->Sides[1].BaysAngledAgainstFlow != 0);
    return sameFlow && sameLean ? kParkingModeAligned : m;
  }
  if (m == kParkingModeStaggered) {
    // Staggering needs path edge mode 1, no footpath, 45 degrees on each side that has an angle
    // record, and matching sides; anything else falls back to aligned.
    if (row->BayPathEdgeMode != 1 || footpath) return kParkingModeAligned;
    for (const ParkingSideDetails& side : row->Sides)
      if (side.Angle && side.Angle->Angle != 45000) return kParkingModeAligned;
    return SidesMatch(row) ? kParkingModeStaggered : kParkingModeAligned;
  }
  return m;
}

void CalcParkingRowSideGeometry(ParkingRowDetails* row, int32_t s) {
  if (!row || s < 0 || s > 1) return;
  ParkingSideDetails& side = row->Sides[s];
  ParkingBayValues values;
  GetParkingBayValues(row, s, 0, 0, &values);
  const double length = values.Length;
  const double width = values.Width;
  const int32_t mode = GetParkingRowLayoutMode(row);
  // These are the values of a disabled side: no depth, and a square direction that keeps later
  // divisions by the sine harmless. An enabled side replaces what differs.
  side.CentredBays = 0;
  side.SideDepth = 0;
  side.SinBayAngle = 1;
  side.CosBayAngle = 0;
  side.BayDirectionOffset = kHalfPi;
  if (!side.Enabled) return;
  const double degrees = StoredAngleDegrees(side);
  const bool square = degrees == 0 || degrees == 90;
  double a = square ? kHalfPi : degrees * kDegreesToRadians;
  if (!square) {
    // Flow and lean each mirror the slant, so a forward side whose bays lean against the flow ends
    // with the angle it began with.
    if (SideFlowsForward(row, s)) a = MirrorAngle(a);
    if (side.BaysAngledAgainstFlow) a = MirrorAngle(a);
    side.SinBayAngle = std::fabs(std::sin(a));
    side.CosBayAngle = std::fabs(std::cos(a));
  }
  // The offset is added to the row direction, so the opposite sign puts side 1's bays on the other
  // side of the row.
  side.BayDirectionOffset = s == 0 ? a : -a;
  bool keep = false;  // an interlocking depth, not halved below
  if (square) {
    side.SideDepth = length;
  } else {
    // The full depth reaches to the outermost corner of a slanted bay. At 45 degrees a bay 5 long
    // and 2.5 wide needs 3.54 + 1.77 = 5.30; the interlocking form on the next line counts half
    // the width's share and gives 4.42.
    const double full = length * side.SinBayAngle + width * side.CosBayAngle;
    side.SideDepth = length * side.SinBayAngle + width * side.CosBayAngle / 2;
    if (mode == kParkingModeStaggered) {
      side.CentredBays = 1;
      keep = true;
    } else if (mode == kParkingModeCentred) {
      side.SideDepth = full;
    } else if (row->BayPathEdgeMode != 0 && GetRowPathDepth(row) == 0 && mode == kParkingModeAligned &&
               SameAngle(row) && !SidesMatch(row)) {
      side.CentredBays = 1;
      keep = true;
    } else {
      side.SideDepth = full;
    }
  }
  // In these modes the two sides share one strip, so each gets half its depth: bays 5 deep leave
  // 2.5 on either side of the row line.
  if (!keep && (mode == kParkingModeCentred || mode == kParkingModeAlternateFrom0 ||
                mode == kParkingModeAlternateFrom1))
    side.SideDepth /= 2;
}

// ---------------------------------------------------------------------------
// Placement and recalculation

int32_t PlaceParkingRowBays(ParkingRowDetails* row) {
  if (!row) return -1;
  const int32_t mode = GetParkingRowLayoutMode(row);
  int32_t startSide = mode == kParkingModeAlternateFrom1 ? 1 : 0;
  // Both sides are worked out before any bay is placed, since clearances and along-row widths read
  // the stored depths and sines.
  CalcParkingRowSideGeometry(row, 0);
  CalcParkingRowSideGeometry(row, 1);
  ParkingBayValues side0;
  GetParkingBayValues(row, 0, 0, 0, &side0);
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* vertex = static_cast<ParkingVertexDetails*>(item);
    // The mark is renewed on each run, because a moved vertex may no longer be smooth.
    vertex->Tangential = 0;
    double previousChord = 0;
    bool smooth = false;
    // A smooth vertex counts as part of a curve only when the chord before it is longer than side
    // 0's bay length.
    if (IsSmoothParkingVertex(vertex, &previousChord, nullptr) && previousChord > side0.Length) {
      vertex->Tangential = 1;
      smooth = true;
    }
    const bool hasNext = NextParkingVertex(vertex) != nullptr;
    const bool curved = vertex->Bulge != 0 || smooth;
    int32_t made = 0;
    // Set where a segment is handed to a curve layout. An empty straight segment therefore does
    // not stop the loop; an empty curved one does.
    bool curve = false;
    switch (mode) {
      case kParkingModeCentred:
        if (curved && hasNext) {
          curve = true;
          made = LayoutCentredBaysOnArc(row, vertex);
        } else {
          LayoutCentredBaysOnStraight(row, vertex, &made);
        }
        break;
      case kParkingModeIndependent:
        if (curved && hasNext) {
          curve = true;
          made = LayoutSideBaysOnArc(row, vertex);
        } else {
          LayoutSideBaysOnStraight(row, 0, vertex, &made);
          LayoutSideBaysOnStraight(row, 1, vertex, &made);
        }
        break;
      case kParkingModeAlternateFrom0:
      case kParkingModeAlternateFrom1: {
        // Alternating runs are straight: a bulged segment takes its bays
        // side by side along its arc, and the straight after it alternates
        // on from where the one before it stopped.
        if (vertex->Bulge != 0 && hasNext) {
          curve = true;
          made = LayoutSideBaysOnArc(row, vertex);
          break;
        }
        // Starts as the current side, which is kept unless the layout reports another one, and is
        // then carried over to the next straight segment.
        int32_t nextSide = startSide;
        LayoutAlternatingBaysOnStraight(row, vertex, &made, 1, startSide, &nextSide);
        startSide = nextSide;
        break;
      }
      case kParkingModeStaggered:
        if (vertex->Bulge == 0) {
          LayoutStaggeredBaysOnStraight(row, vertex, &made);
          // If no staggered bay fits, side 0 is tried alone, and side 1 only if that places
          // nothing either.
          if (made == 0) LayoutSideBaysOnStraight(row, 0, vertex, &made);
          if (made == 0) LayoutSideBaysOnStraight(row, 1, vertex, &made);
        } else {
          // The row stops being staggered from the next recalculation on.
          row->BayInterlockMode = 0;
          // The mode was read once at the start, so straight segments further along are still
          // staggered in this run.
          curve = hasNext;
          if (hasNext) made = LayoutSideBaysOnArc(row, vertex);
        }
        break;
      default: {
        // In aligned mode a bulge or a smooth vertex makes a segment curved. For any other mode
        // that ends up here, only a smooth vertex does.
        const bool bend = mode == kParkingModeAligned ? curved : smooth;
        if (bend && hasNext) {
          curve = true;
          made = LayoutBaysOnCurvedSegment(row, vertex);
        } else {
          LayoutAlignedBaysOnStraight(row, vertex, &made);
          if (made == 0) LayoutSideBaysOnStraight(row, 0, vertex, &made);
          if (made == 0) LayoutSideBaysOnStraight(row, 1, vertex, &made);
        }
      }
    }
    // A curved segment that takes no bay ends the layout: the bays placed
    // before it stay, the segments after it are left empty.
    if (curve && made == 0) return -1;
  }
  return 1;
}

int32_t RecalcParkingRow(ParkingRowDetails* row) {
  if (!row) return -1;
  // The cast lets the counter wrap from 32767 to -32768, so compare its values for change, not for
  // size.
  row->HostData.UpdateCounter = static_cast<int16_t>(row->HostData.UpdateCounter + 1);
  // The old records go before the length check, so a row that is too long ends up without bays and
  // polygons.
  FreeCalculated(row);
  int32_t number = 1;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next)
    static_cast<ParkingVertexDetails*>(item)->Number = number++;
  // The limit is converted to the drawing's units: with a factor of 0.001 it is 2,000,000.
  const double limit = kSegmentLimit * ParkingRowFactor(row);
  bool tooLong = false;
  for (void* item = row->Vertices.Head; item && !tooLong; item = HeaderOf(item)->Next) {
    const double length = GetParkingSegmentLength(static_cast<ParkingVertexDetails*>(item));
    // Written as a negated test so that a length that is not a number also counts as too long; a
    // plain `>` would let it through.
    tooLong = !(length <= limit);
  }
  if (!tooLong) {
    // These two interlock modes fix other settings of the row, which are written back here before
    // the layout reads them.
    if (row->BayInterlockMode == 2 || row->BayInterlockMode == 3) {
      row->BayPathEdgeMode = row->BayInterlockMode == 2 ? 1 : 0;
      row->AnglesLocked = 1;
      // A negative width marks the footpath as switched off while keeping its size. Taking the
      // absolute value first makes repeated runs harmless: 1500 becomes -1500 and stays so.
      row->FootPathWidth = -std::abs(row->FootPathWidth);
      row->Sides[0].Enabled = 1;
      row->Sides[1].Enabled = 1;
      row->BothSidesForced = 1;
    }
    // The result is not used: a layout that stopped at a curve still gets its bays numbered and
    // its polygons built. Numbering must follow placement, as it works on the bays just made.
    PlaceParkingRowBays(row);
    NumberBays(row);
    BuildParkingRowIslands(row);
    BuildBaySafetyZonePolygons(row);
  }
  // Inside a batch the recount and the report wait for its end; otherwise both follow at once.
  if (ParkingRecalcBatch::Defer(row, tooLong)) return 1;
  UpdateParkingRowStandardReferences(row);
  ReportRecalculatedRow(row, tooLong);
  return 1;
}

namespace {

struct PendingBatch {
  // Counts the batches now open, so that they can be nested.
  int32_t depth = 0;
  std::vector<ParkingLayoutStandard*> standards;  // whose uses are recounted at the end
  ParkingRowDetails* lastRow = nullptr;           // reported at the end
  bool lastTooLong = false;
};
// Not thread_local: a thread-local object with a destructor keeps the module
// from being unloaded. Recalculations run on the host's one thread.
PendingBatch gBatch;

}  // namespace

void ReportRecalculatedRow(ParkingRowDetails* row, bool tooLong) {
  if (tooLong) {
    char16_t text[kMessageChars];
    // The size is passed in bytes, 512 for the 256 characters of the buffer.
    GetQZCoreString(kSegmentTooLongMessage, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr,
                    nullptr);
    DisplayCADStatus(-1, text);
  } else {
    ReportParkingBayCounts(row);
  }
  // The flag is raised just while the dialog is refreshed and marks this row as the one being
  // reported.
  row->ReportingBayCounts = 1;
  UpdateParkingBayCountReportDialog(row->HostData.DrawingSettings);
  row->ReportingBayCounts = 0;
}

ParkingRecalcBatch::ParkingRecalcBatch() { ++gBatch.depth; }

ParkingRecalcBatch::~ParkingRecalcBatch() {
  // An inner batch just lowers the depth; the outermost one does the collected work.
  if (--gBatch.depth > 0) return;
  // The state is moved out and reset before the work starts, so a recalculation or batch triggered
  // by it begins with an empty state and cannot change the list being walked.
  PendingBatch pending = std::move(gBatch);
  gBatch = PendingBatch{};
  for (ParkingLayoutStandard* standard : pending.standards) ResetParkingStandardPointerIDs(standard);
  if (pending.lastRow) ReportRecalculatedRow(pending.lastRow, pending.lastTooLong);
}

// Returns false when no batch is open, which tells RecalcParkingRow to finish the row itself.
// Otherwise it notes the row's standard, once however many rows share it, and remembers the row
// for the report. Only the last row is reported, and it must still exist when the batch ends.
bool ParkingRecalcBatch::Defer(ParkingRowDetails* row, bool tooLong) {
  if (gBatch.depth <= 0) return false;
  // The row's own ids follow its pointers now; the standard's use counts,
  // which walk every row of the drawing, are recounted once at the end.
  RefreshParkingRowIds(row, false);
  if (row->Standard &&
      std::find(gBatch.standards.begin(), gBatch.standards.end(), row->Standard) == gBatch.standards.end())
    gBatch.standards.push_back(row->Standard);
  gBatch.lastRow = row;
  gBatch.lastTooLong = tooLong;
  return true;
}

int32_t ParkingRowVertexCount(const ParkingRowDetails* row) { return row ? VertexCount(row) : 0; }

// Recalculates and saves the rows that use the standard, leaving out internal and erased ones.
// Each recalculation recounts the standard's uses, which walks the whole drawing, unless the
// caller holds a ParkingRecalcBatch.
int32_t UpdateStandardsParkingRows(ParkingLayoutStandard* standard) {
  if (!standard) return -1;
  ResetParkingStandardPointerIDs(standard);
  // A standard without a file has no drawing; the walk then does nothing and the call still
  // returns 1.
  DrawingSettings* settings = standard->File ? standard->File->DrawingSettings : nullptr;
  ForEachParkingRow(settings, [standard](ParkingRowDetails* row) {
    if (row->Standard != standard || row->HostData.IsInternal) return;
    if (IsCorvaldCadEntityErased(reinterpret_cast<CorvaldCadEntity*>(row), 0) == 1) return;
    // The row is opened before the recalculation, which rewrites its fields and lists, and is
    // saved after it so that the new state is what gets stored.
    OpenCorvaldCadEntityForEdit(row);
    RecalcParkingRow(row);
    SaveParkingRowToDrawing(row);
  });
  return 1;
}
