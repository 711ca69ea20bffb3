#pragma once
// The plan outlines of a unit's shapes as the turning-circle fit and the
// critical points test them: polylines of vertices (curved ends sampled, 5
// steps a corner fillet and 10 an end arc), circles and arcs, built from a
// shape's dimensions at its place in the unit frame. Each test receives the
// elements through a sink of its own.
#include <cstdint>

#include "Slots.h"
#include "SpineVehicle.h"
#include "db/DB_Components.h"
#include "sPoint.h"

// An angle brought into 0 .. 2 pi.
double FullTurnAngle(double angle);
// Whether the counter-clockwise arc from a1 to a2 (both in 0 .. 2 pi) holds
// the angle; an arc that ends where it starts holds none.
inline bool ArcHolds(double a1, double a2, double angle) {
  return (a1 < a2 && a1 <= angle && angle <= a2) || (a1 > a2 && (angle >= a1 || angle <= a2));
}
// The point of a circle at an angle.
sPoint PointOnCircle(const sPoint& centre, double radius, double angle);
// A raised axle does not touch the kerb: it is left out of the wheels of a
// kerb fit (bodies not counted) of a unit whose turn is quoted at -2.
inline bool RaisedAxleLeftOut(const SpineUnit& unit, const SpineAxle& axle, int32_t bodies) {
  constexpr int32_t kRaised = 4;
  return (axle.Flags & kRaised) && !bodies && unit.TurnBasis == -2;
}

class ShapeOutlineSink {
 public:
  virtual ~ShapeOutlineSink() = default;
  // A vertex; `first` starts a new outline.
  virtual void OutlineVertex(bool first, const sPoint& point) = 0;
  virtual void Circle(const sPoint& centre, double radius) = 0;
  // The counter-clockwise arc from start to end (radians).
  virtual void Arc(const sPoint& centre, double radius, double startAngle, double endAngle) = 0;
  // A shape of a kind that has no outline.
  virtual void NoOutline() = 0;
  // A part that degenerate dimensions put nowhere (no finite point): it
  // cannot lie inside a circle, and bounds nothing.
  virtual void Nowhere() = 0;
};

// An arc segment (a field of vision): the arc about its apex and the outline
// along its base; position, radius (reach), width of the base, direction and
// included angle.
void WalkArcSegmentOutline(const sPoint& position, double radius, double width, double direction,
                           double includedAngle, ShapeOutlineSink& sink);

// One shape at its reference point `position` (the unit frame), its
// dimensions times the scale.
void WalkShapeOutline(const Shape& shape, const ObjectMapEntry& entry, const sPoint& position, double scale,
                      ShapeOutlineSink& sink);

// Every active shape of a group in child order, each placed from the unit's
// spine datum: 1, or -41 at the first shape whose place cannot be resolved.
int32_t WalkShapeGroupOutlines(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                               ObjectMapEntry* groupEntry, ShapeOutlineSink& sink);

// The unit's active shape groups that a body pass takes, in child order:
// body outlines, or with all groups every group but load outlines. The visit
// returns false to stop.
template <typename Visit>
void ForEachBodyShapeGroup(LibraryFileDetails* library, ObjectMapEntry* unitEntry, int32_t allGroups, Visit visit) {
  constexpr int32_t kBodyOutline = -2;
  constexpr int32_t kLoadOutline = -5;
  if (!unitEntry) return;
  for (ObjectMapEntry* entry = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); entry;
       entry = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, entry)) {
    const auto* group = MappedRecordAs<const ShapeGroup>(library, entry, kStructIdShapeGroup);
    if (!group) continue;
    const int32_t type = group->General.TypeID;
    if ((allGroups ? type != kLoadOutline : type == kBodyOutline) && !visit(entry)) return;
  }
}
