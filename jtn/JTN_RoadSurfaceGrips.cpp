// The grips of a roundabout's crown lines and cross-slope transitions: where
// they stand and what dragging them stores.
//
// The circulatory crown grips set the two crown fractions across the
// carriageway; the arm crown grips set each side's crown offset along the
// alignment and its fraction between PointA and PointB; the transition
// grips set each side's transition distance from the alignment's end.
// Every handler stores its value at once and leaves the recalculation to
// the grip dispatch; while the junction is dragged a dimension shows the
// value.
#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CalcHelpers.h"
#include "Grips.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "platform/services.h"

namespace {

constexpr int32_t kArmDropped = 0x2;
// Either flag rules an arm out when the crown bearing is chosen. The grip point functions test
// only kArmDropped, and AddRoadSurfaceGrips skips arms being freed itself.
constexpr int32_t kArmUnusable = kArmBeingFreed | kArmDropped;
// The drag dimensions of these grips.
constexpr int32_t kCrownDimensionStyle = 4;
// The value passed with this format is a fraction times 100, rounded to a whole number: a fraction
// of 0.333 goes in as 33.3 and reads 33%.
constexpr char16_t kPercentFormat[] = u"%.0f%%";

// Any side other than kEntrySide is taken as the exit, here and in SideAbsent.
const JunctionArmSideValues& SideOf(const JunctionArm* arm, int32_t side) {
  return side == kEntrySide ? arm->Entry : arm->Exit;
}

bool SideAbsent(const JunctionArm* arm, int32_t side) {
  return (arm->Flags & (side == kEntrySide ? kArmNoEntry : kArmNoExit)) != 0;
}

// The result is a plan point with z at 0, like the other points built here.
sPoint AtBearing(const sPoint& centre, double radius, double bearing) {
  return sPoint{centre.x + radius * std::cos(bearing), centre.y + radius * std::sin(bearing), 0.0};
}

// The angle is in radians, anticlockwise from the x axis, within -pi to pi. Coincident points give
// 0 rather than an error.
double Bearing(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The feedback is drawn only while the junction is dragged with its
// dimensions shown.
bool ShowsFeedback(const Junction* junction) {
  return IsJunctionBeingDragged(junction) && IsDimensionElementShownWhileDragging(junction);
}

// The bearing of the crown grips: towards the entry PointBArcCentre of the
// first arm that takes entering traffic and whose next table arm takes
// leaving traffic; 0 when there is none.
double CrownGripBearing(const Junction* junction) {
  // The table is read as filled from slot 0 without gaps: counting stops at the first empty slot,
  // so an arm after a gap would not be seen.
  int32_t n = 0;
  while (n < kJunctionMaxArms && junction->ArmTable[n].Arm) ++n;
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    // The modulo makes the first arm follow the last. With one arm in the table the arm is its own
    // successor, so it qualifies only if it has both an entry and an exit.
    const JunctionArm* next = junction->ArmTable[(i + 1) % n].Arm;
    if ((arm->Flags & (kArmUnusable | kArmNoEntry)) || !next || (next->Flags & (kArmUnusable | kArmNoExit))) continue;
    return Bearing(junction->Location, arm->Entry.IntersectPoints.PointBArcCentre);
  }
  return 0.0;
}

// The foot of the point on the segment A-B, kept within the segment.
sPoint FootOnSegment(const sPoint& A, const sPoint& B, const sPoint& P) {
  const double dx = B.x - A.x, dy = B.y - A.y;
  const double length2 = dx * dx + dy * dy;
  // A segment without length has no direction to project on, so A stands for the foot. The negated
  // test also catches a length that is not a number, which would otherwise reach the division.
  if (!(length2 > 0.0)) return A;
  // For A (0,0), B (10,0) and P (25,4) the raw parameter is 250 / 100 = 2.5; clamped to 1 it gives
  // B. Without the clamp the foot would leave the segment and callers would store fractions
  // outside 0 to 1.
  const double t = std::clamp(((P.x - A.x) * dx + (P.y - A.y) * dy) / length2, 0.0, 1.0);
  return sPoint{A.x + t * dx, A.y + t * dy, 0.0};
}

// The chainage of the point's foot on the line, and the foot.
bool ChainageOfFoot(const sPLine* line, const sPoint& point, double* chainage, sPoint* foot) {
  sPoint at{};
  sPLineVertex* segment = nullptr;
  double distance = 0.0, along = 0.0;
  // On failure neither output is written, so callers have to test the result before using the
  // chainage or the foot.
  if (MinDistanceTosPLine(line, &point, &at, &distance, &segment, &along, nullptr) != 1 || !segment) return false;
  if (foot) *foot = at;
  *chainage = along;
  return true;
}

// The point at the chainage along the line.
bool PointAtChainage(const sPLine* line, double chainage, sPoint* point) {
  sPLineVertex* segment = nullptr;
  // A chainage before the start of the line is read as the start itself.
  return PointAtDistanceAlongsPLine(line, std::max(0.0, chainage), point, &segment, false);
}

// The dimension runs radially on the bearing of the dragged point, from the apron radius to the
// radius the fraction gives, so it ends on the crown line and not at the cursor. With control it
// shows that distance, otherwise the fraction as a percentage.
void ShowCrownFraction(Junction* junction, double fraction, const sPoint& dragged, bool control) {
  const sPoint& O = junction->Location;
  const double bearing = Bearing(O, dragged);
  const sPoint apron = AtBearing(O, RoundaboutApronRadius(junction), bearing);
  const sPoint crown = AtBearing(O, CrownRadius(junction, fraction), bearing);
  if (control)
    SetGripDimensionLinear(junction, kCrownDimensionStyle, &apron, &crown, Distance2D(&apron, &crown), nullptr, 0,
                           nullptr);
  else
    SetGripDimensionLinear(junction, kCrownDimensionStyle, &apron, &crown, fraction * 100.0, kPercentFormat, 0,
                           nullptr);
}

// Each crown edit ends here, after its value has been stored. The transition handler does not call
// it and clears kStateSurfaceLines alone.
void FinishCrownEdit(Junction* junction) {
  // The whole junction is recalculated after a crown edit, not only its
  // surface lines.
  junction->RecalculationState &= ~kStateSurfaceLines;
  junction->RecalculationState = 0;
}

}  // namespace

// The grip is placed from the stored Fraction[0] each time, on the common crown bearing, so after
// a drag it returns to that bearing and keeps only the radius it was dragged to.
bool GetRoundelPrimaryCrownGripPoint(const Junction* junction, sPoint* point, double* bearing) {
  if (!AsRoundabout(junction) || !point) return false;
  const double b = CrownGripBearing(junction);
  *point = AtBearing(junction->Location, CrownRadius(junction, junction->Surface.Fraction[0]), b);
  if (bearing) *bearing = b;
  return true;
}

// Uses the same bearing as the primary grip, so the two stand on one ray from the centre and
// differ only in radius, by Fraction[1].
bool GetRoundelSecondaryCrownGripPoint(const Junction* junction, sPoint* point, double* bearing) {
  if (!AsRoundabout(junction) || !point) return false;
  const double b = CrownGripBearing(junction);
  *point = AtBearing(junction->Location, CrownRadius(junction, junction->Surface.Fraction[1]), b);
  if (bearing) *bearing = b;
  return true;
}

bool GetEntryCrownStationGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point,
                                   double* direction) {
  if (!junction || !arm || (arm->Flags & kArmDropped)) return false;
  return GetArmSideCrownStation(junction, arm, kEntrySide, point, direction);
}

// Unlike the entry getter, this one tests the crown mode itself. AddRoadSurfaceGrips checks the
// mode before it asks for either.
bool GetExitCrownStationGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* direction) {
  if (!junction || !arm || (arm->Flags & kArmDropped) || !DiroraduvCrownMode(junction)) return false;
  return GetArmSideCrownStation(junction, arm, kExitSide, point, direction);
}

namespace {

bool SideCrownGripPoint(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* point,
                        double* bearing) {
  if (!junction || !arm || !point || (arm->Flags & kArmDropped)) return false;
  const JunctionArmIntersectPoints& p = SideOf(arm, side).IntersectPoints;
  // The stored fraction counts only for a side that exists while the crown mode is on; otherwise
  // the point stands a third of the way. With PointA (0,0) and PointB (9,0) that is (3,0). The
  // side value is also the index into CrownFractions.
  const double f = SideAbsent(arm, side) || !DiroraduvCrownMode(junction) ? 1.0 / 3.0 : arm->CrownFractions[side];
  *point = sPoint{p.PointA.x + f * (p.PointB.x - p.PointA.x), p.PointA.y + f * (p.PointB.y - p.PointA.y), 0.0};
  if (bearing) *bearing = Bearing(p.PointA, p.PointB);
  return true;
}

}  // namespace

bool GetArmApproachCrownGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* bearing) {
  return SideCrownGripPoint(junction, arm, kEntrySide, point, bearing);
}

bool GetArmDepartureCrownGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* bearing) {
  return SideCrownGripPoint(junction, arm, kExitSide, point, bearing);
}

// Starts at the transition point T on the alignment, looks sideways to the side's inner definition
// line and sets the grip one foot beyond where it meets that line. When T cannot be found the
// result is false and the point is left as it was.
bool GetArmTransitionGripPoint(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point) {
  if (!junction || !arm || !point) return false;
  sPoint T{};
  double direction = 0.0;
  if (!GetArmSideTransitionPoint(junction, arm, side, &T, nullptr, nullptr, &direction)) return false;
  // Driving convention 2 mirrors the sideways direction. For an entry with direction 0 the normal
  // is (0,-1), and under convention 2 it becomes (0,1).
  const double e = junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  // Right of the direction for the entry, left for the exit.
  const double turn = side == kEntrySide ? -kHalfPi : kHalfPi;
  const sPoint n{e * std::cos(direction + turn), e * std::sin(direction + turn), 0.0};
  const double reach = 100.0 * CorvaldCadEntity::_1m(junction);
  const sPoint far{T.x + reach * n.x, T.y + reach * n.y, 0.0};
  sPLine inner, crossings;
  GetInnerDefinitionLine(junction, arm, side, &inner);
  sPoint at = T;
  if (IntersectsPLineAndLine(&crossings, &inner, &T, &far, false, nullptr, nullptr) > 0 && crossings.FirstVertex) {
    at = crossings.FirstVertex->Point;
  } else {
    // When the sideways line meets nothing, the point of the inner line nearest to T is taken
    // instead. It need not lie square to the alignment at T.
    sPLineVertex* segment = nullptr;
    double distance = 0.0;
    MinDistanceTosPLine(&inner, &T, &at, &distance, &segment, nullptr, nullptr);
  }
  inner.Drop();
  crossings.Drop();
  // The foot is added along the sideways normal in both cases, which keeps the grip off the line
  // itself.
  const double foot = JunctionLength1ft(junction);
  *point = sPoint{at.x + foot * n.x, at.y + foot * n.y, 0.0};
  return true;
}

// Returns 1 when a value was stored and -1 when the grip is refused. The range test needs the
// crown grip kinds to be numbered together from primary to exit fraction: a kind inside the range
// that no branch names would be handled as the exit fraction.
int32_t ProcessCrownLineGrip(Junction* junction, const DwgEntityGrip* grip, const sPoint* point) {
  if (!junction || !grip || !point || grip->Type < kGripCrownPrimary || grip->Type > kGripCrownExitFraction) return -1;
  // The Ctrl key is read once: it chooses what the feedback shows.
  const bool control = platform::CurrentServices().ControlKeyDown();
  const bool feedback = ShowsFeedback(junction);
  const sPoint dragged{point->x, point->y, 0.0};
  // Fraction[0] is kept as the larger of the two whichever grip is dragged; the branches below
  // restore that order after each edit.
  double* fraction = junction->Surface.Fraction;
  if (grip->Type == kGripCrownPrimary || grip->Type == kGripCrownSecondary) {
    const double f = CrownFractionFromPoint(junction, &dragged);
    if (grip->Type == kGripCrownPrimary) {
      // With fractions 0.6 and 0.3, dragging the primary to 0.2 passes the secondary, and the pair
      // is stored as 0.3 and 0.2. Dragging it exactly onto 0.3 would put both lines on one radius,
      // so the secondary is halved to 0.15.
      const double secondary = fraction[1];
      fraction[0] = f;
      if (f == secondary) {
        fraction[1] = f / 2.0;
      } else if (f < secondary) {
        fraction[0] = secondary;
        fraction[1] = f;
      }
    } else {
      // The mirror case: with 0.6 and 0.3, dragging the secondary to 0.8 stores 0.8 and 0.6, and
      // dragging it onto 0.6 stores 0.6 and 0.3.
      const double primary = fraction[0];
      fraction[1] = f;
      if (f == primary) {
        fraction[1] = primary / 2.0;
      } else if (f > primary) {
        fraction[0] = f;
        fraction[1] = primary;
      }
    }
    // This comes after the ordering above, so the dimension shows a fraction as stored.
    if (feedback) ShowCrownFraction(junction, fraction[grip->Type == kGripCrownPrimary ? 0 : 1], dragged, control);
    FinishCrownEdit(junction);
    return 1;
  }

  // For the arm grips Number is the slot in the arm table, as AddRoadSurfaceGrips passed it. The
  // two carriageway grips carry slot 0 without meaning an arm and have already returned.
  JunctionArm* arm = grip->Number >= 0 && grip->Number < kJunctionMaxArms ? junction->ArmTable[grip->Number].Arm
                                                                            : nullptr;
  if (!arm) return -1;
  const int32_t side = grip->Type == kGripCrownEntryOffset || grip->Type == kGripCrownEntryFraction ? kEntrySide
                                                                                                     : kExitSide;
  const JunctionArmIntersectPoints& p = SideOf(arm, side).IntersectPoints;
  if (grip->Type == kGripCrownEntryOffset || grip->Type == kGripCrownExitOffset) {
    const sPLine* alignment = &arm->AdjustedAlignment;
    double cH = 0.0, cP = 0.0;
    // Both chainages are needed before anything is stored, so a refusal here leaves the arm
    // unchanged.
    if (!ChainageOfFoot(alignment, p.PointH1, &cH, nullptr) || !ChainageOfFoot(alignment, dragged, &cP, nullptr))
      return -1;
    // The offset is measured back from the foot of PointH1 towards the start of the alignment.
    // With PointH1 at chainage 42 and the dragged point at 30 it is 12, if the limit allows it,
    // and the station is found again at 42 - 12 = 30. A point dragged beyond PointH1 gives a
    // negative value to the limit.
    arm->CrownOffsets[side] = LimitCrownOffset(arm, &p, arm->CrownFractions[side], cH - cP);
    sPoint S{};
    // The station is worked out again from the stored offset, so the dimension stops at the limit
    // even when the cursor goes further.
    if (feedback && alignment->LastVertex && PointAtChainage(alignment, cH - arm->CrownOffsets[side], &S)) {
      if (control) {
        // The trimming is done on a separate polyline because the alignment itself must keep its
        // full length.
        sPLine part;
        AppendPolylineVertices(&part, alignment, true);
        TrimsPLineBetweenPoints(&part, &arm->BlendPoint, &S, 0.1 * CorvaldCadEntity::_1mm(junction));
        if (side == kEntrySide)
          SetGripDimensionAlongPolyline(junction, kCrownDimensionStyle, &arm->BlendPoint, &S, &part, cP, nullptr, 0,
                                        nullptr);
        else
          SetGripDimensionLinear(junction, kCrownDimensionStyle, &arm->BlendPoint, &S, cP, nullptr, 0, nullptr);
        part.Drop();
      } else {
        sPLine part;
        AppendPolylineVertices(&part, alignment, true);
        // What remains is the stretch between the station and the alignment's last vertex, the two
        // points the dimension joins, and its length is the figure shown.
        TrimsPLineBetweenPoints(&part, &S, nullptr, 0.1 * CorvaldCadEntity::_1mm(junction));
        SetGripDimensionAlongPolyline(junction, kCrownDimensionStyle, &alignment->LastVertex->Point, &S, &part,
                                      sPLineLength(&part, nullptr), nullptr, 0, nullptr);
        part.Drop();
      }
    }
  } else {
    // The foot of the dragged point on PointA-PointB, found directly so
    // that a point however far off still has one.
    const sPoint Q = FootOnSegment(p.PointA, p.PointB, dragged);
    // This reverses SideCrownGripPoint: a foot 2 from PointA on a span of 8 stores 0.25, shown as
    // 25%. The foot stays on the segment, so the fraction stays within 0 to 1, and a span of zero
    // stores 0 instead of dividing.
    const double span = Distance2D(&p.PointA, &p.PointB);
    const double along = Distance2D(&p.PointA, &Q);
    arm->CrownFractions[side] = span > 0.0 ? along / span : 0.0;
    if (feedback) {
      if (control)
        SetGripDimensionLinear(junction, kCrownDimensionStyle, &p.PointA, &Q, along, nullptr, 0, nullptr);
      else
        SetGripDimensionLinear(junction, kCrownDimensionStyle, &p.PointA, &Q, arm->CrownFractions[side] * 100.0,
                               kPercentFormat, 0, nullptr);
    }
  }
  FinishCrownEdit(junction);
  return 1;
}

// Accepts a general record and refuses with -1 one that is not a junction, or is a junction of
// another kind, before the grip is looked at.
int32_t ProcessCrownLineGripIfRoundabout(CorvaldCadEntity* record, const DwgEntityGrip* grip, const sPoint* point) {
  Junction* junction = AsJunction(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  return ProcessCrownLineGrip(junction, grip, point);
}

// Sets only the distance, not the transition mode; the grip is offered only while the mode already
// is by distance. A kind other than kGripArmExitTransition is treated as the entry.
int32_t ProcessArmTransitionGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !arm || !point) return -1;
  sPLine* alignment = &arm->AdjustedAlignment;
  const sPoint dragged{point->x, point->y, 0.0};
  double chainage = 0.0;
  sPoint foot{};
  // All refusals come before the distance is measured, since that step may add a vertex to the
  // alignment. A result of -1 therefore leaves the arm as it was.
  if (!alignment->LastVertex || !ChainageOfFoot(alignment, dragged, &chainage, &foot)) return -1;
  // The transition point becomes a vertex of the alignment (an existing
  // vertex within a millimetre serves), and the distance is measured from it.
  const double distance = LengthFromPointTosPLineEnd(alignment, &foot, CorvaldCadEntity::_1mm(junction));
  (kind == kGripArmExitTransition ? arm->ExitTransitionDistance : arm->EntryTransitionDistance) = distance;
  if (ShowsFeedback(junction)) {
    sPLine part;
    // The copy is made after the foot has become a vertex of the alignment, so the trim has a
    // vertex to start from.
    AppendPolylineVertices(&part, alignment, true);
    TrimsPLineBetweenPoints(&part, &foot, nullptr, 0.1 * CorvaldCadEntity::_1mm(junction));
    SetGripDimensionAlongPolyline(junction, kCrownDimensionStyle, &foot, &alignment->LastVertex->Point, &part,
                                  distance, nullptr, 0, nullptr);
    part.Drop();
  }
  // Only the surface-line state is cleared here; the other state bits stay set, unlike after a
  // crown edit.
  junction->RecalculationState &= ~kStateSurfaceLines;
  return 1;
}

// A crown-line grip: a diamond in the colour of the grips that set a
// direction.
static void AddCrownGrip(DwgEntityGripList* list, Junction* junction, int32_t kind, int32_t slot,
                         const sPoint& point, int32_t tip) {
  constexpr int32_t kCrownGlyph = 5;
  constexpr int32_t kCrownColour = 11;
  sPoint at = point;
  // When no grip is returned there is nothing to style, and the caller goes on with its next grip.
  if (DwgEntityGrip* grip = NewDwgEntityGrip(list, junction, kind, slot, &at, tip, nullptr)) {
    SetDwgEntityGripGlyph(grip, kCrownGlyph, 0.0);
    grip->Colour = kCrownColour;
  }
}

// The crown-line grips show with the crown lines: lines in use and drawn
// (their display element shown, or the junction's option that always draws
// them).
static bool CrownGripsShown(const Junction* junction) {
  constexpr int32_t kCrownLinesElement = 20032;
  constexpr int32_t kCrownLinesAlwaysDrawn = 0x1000000;
  return CrownLinesEnabled(junction) && (IsJunctionElementVisible(junction, kCrownLinesElement) != nullptr ||
                                         (junction->Flags & kCrownLinesAlwaysDrawn));
}

void AddRoadSurfaceGrips(Junction* junction, DwgEntityGripList* list) {
  if (!junction || !list || !CrownGripsShown(junction)) return;
  // Island to island leaves out both carriageway grips. Otherwise the primary is offered, and the
  // secondary only with its own flag; the masked comparison below tests for that flag set and the
  // island flag clear in one step.
  const int32_t crown = junction->Surface.Flags;
  sPoint point{};
  if (!(crown & kSurfaceCrownIslandToIsland) && GetRoundelPrimaryCrownGripPoint(junction, &point, nullptr))
    AddCrownGrip(list, junction, kGripCrownPrimary, 0, point, 11212);
  // Island to island there is one crown line only.
  if ((crown & (kSurfaceCrownSecondary | kSurfaceCrownIslandToIsland)) == kSurfaceCrownSecondary &&
      GetRoundelSecondaryCrownGripPoint(junction, &point, nullptr))
    AddCrownGrip(list, junction, kGripCrownSecondary, 0, point, 11213);
  if (!DiroraduvCrownMode(junction)) return;
  // The slot is stored with each arm grip and read back by ProcessCrownLineGrip to find the arm,
  // so it must be the table index. An empty slot ends the table.
  for (int32_t slot = 0; slot < kJunctionMaxArms; ++slot) {
    const JunctionArm* arm = junction->ArmTable[slot].Arm;
    if (!arm) break;
    if (arm->Flags & kArmBeingFreed) continue;
    // The point is shared by the four getters and used only when the getter just called returns
    // true. Dropped arms are turned away inside the getters.
    if (GetEntryCrownStationGripPoint(junction, arm, &point, nullptr))
      AddCrownGrip(list, junction, kGripCrownEntryOffset, slot, point, 11214);
    if (GetExitCrownStationGripPoint(junction, arm, &point, nullptr))
      AddCrownGrip(list, junction, kGripCrownExitOffset, slot, point, 10805);
    if (GetArmApproachCrownGripPoint(junction, arm, &point, nullptr))
      AddCrownGrip(list, junction, kGripCrownEntryFraction, slot, point, 10806);
    if (GetArmDepartureCrownGripPoint(junction, arm, &point, nullptr))
      AddCrownGrip(list, junction, kGripCrownExitFraction, slot, point, 10807);
  }
}

// These grips depend on the transition element being visible, not on the crown lines. A side gets
// one only if it exists and its transition is set by distance, because the distance is the value
// that ProcessArmTransitionGrip stores.
void AddArmRoadSurfaceGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list) {
  if (!junction || !arm || !list) return;
  sPoint point{};
  constexpr int32_t kTransitionElement = 20044;
  constexpr int32_t kTransitionByDistance = 4;
  if (!IsJunctionElementVisible(junction, kTransitionElement)) return;
  if (!SideAbsent(arm, kEntrySide) && arm->EntryTransitionMode == kTransitionByDistance &&
      GetArmTransitionGripPoint(junction, arm, kEntrySide, &point))
    NewDwgEntityGrip(list, junction, kGripArmEntryTransition, slot, &point, 11966, nullptr);
  if (!SideAbsent(arm, kExitSide) && arm->ExitTransitionMode == kTransitionByDistance &&
      GetArmTransitionGripPoint(junction, arm, kExitSide, &point))
    NewDwgEntityGrip(list, junction, kGripArmExitTransition, slot, &point, 11967, nullptr);
}
