// Lane turn arrows: placement clear of the entry crossing, outline, grips,
// moves by a host block and the hand-over to the host.
#include "jtn/JTN_LaneTurnArrows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "CADAlignmentControl.h"
#include "GlobalVariables.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Vectors.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Transform.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kArmCrossings = 0x8;
constexpr int32_t kArmArrowsOn = 0x100;                 // arm Flags2
constexpr int32_t kJunctionFHArrows = 0x20000000;       // junction Flags2, bit 29
constexpr int32_t kArmSkipped = 0x403;                  // freed, dropped, no entry
constexpr int32_t kArrowKey = 5000;
constexpr int32_t kEntrySide = 0;
constexpr int32_t kLaneSlots = 5;
constexpr int32_t kMostLanes = 16;
// The host joins the folder and the block name into fixed buffers.
constexpr size_t kFolderLimit = 512;
constexpr size_t kBlockNameLimit = 64;

// The index is the arrow type that TurnArrowBlockName looks up, so the order is part of the stored
// data's meaning: reordering the names would change the arrows of existing arms.
constexpr const char16_t* kBlockNames[] = {
    u"LaneTurnArrowThrough",      u"LaneTurnArrowLeft",          u"LaneTurnArrowRight",
    u"LaneTurnArrowThroughLeft",  u"LaneTurnArrowThroughRight",  u"LaneTurnArrowLeftRight",
    u"LaneTurnArrowThroughLeftRight",
};
static_assert(std::size(kBlockNames) == 7);

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The plan distance of p from the infinite line through a and b.
double LineDistance(const sPoint& a, const sPoint& b, const sPoint& p) {
  return std::sqrt(DistanceToLine2DSQRD(&a, &b, 0, &p));
}

sPoint UnitAt(double angle) { return sPoint{std::cos(angle), std::sin(angle), 0}; }

// The entry lanes the arrows are placed on, the flare lane counted when the
// entry has a flare length.
int32_t ArrowLanes(const JunctionArm* arm) {
  // The cap bounds every loop and lane index derived from this count. Callers number lanes from 0
  // to the result less one.
  return std::min(JunctionArm::TotalEntryLanes(arm, arm->Entry.FlareLaneLength > 0), kMostLanes);
}

// Holds a temporary line for one scope: zeroed before any call fills it and dropped on every
// return path. Copying is deleted because two owners would drop the same vertices.
struct OwnedLine {
  sPLine line;
  OwnedLine() { sPLine::Zap(&line); }
  ~OwnedLine() { sPLine::Drop(&line); }
  OwnedLine(const OwnedLine&) = delete;
  OwnedLine& operator=(const OwnedLine&) = delete;
};

// The arrow grips show their new value in drag dimension 4 while the
// junction is dragged and its dimensions are shown while dragging; a move
// replaces the dimension of the move before, and a move outside a drag
// leaves none.
constexpr int32_t kArrowGripDimension = 4;
constexpr int32_t kArrowDimensionFlags = 0x33;
constexpr int32_t kDimensionStraight = 1;
constexpr int32_t kDimensionAlongLine = 4;

void ArrowGripDimension(Junction* junction, const sPoint& from, const sPoint& to, const sPLine* along, double value) {
  ClearGripDimensions(junction, kArrowGripDimension);
  SetDimension(&junction->DragDimensions[kArrowGripDimension], along ? kDimensionAlongLine : kDimensionStraight,
               kArrowDimensionFlags, &from, &to, nullptr, &value, nullptr, along, nullptr);
}

// The line's end nearer the junction centre is its last vertex.
bool EndsAtJunction(const Junction* junction, const sPLine* line) {
  // Both ends are dereferenced, so the line must have vertices. Where the ends are equally far
  // from the centre, the last one is taken.
  return Distance(line->LastVertex->Point, junction->Location) <= Distance(line->FirstVertex->Point, junction->Location);
}

}  // namespace

const char16_t* TurnArrowBlockName(int32_t type) {
  // A type outside the table gives null, on which the output loop passes over the lane.
  return type >= 0 && type < static_cast<int32_t>(std::size(kBlockNames)) ? kBlockNames[type] : nullptr;
}

// A missing record or a slot outside the table reads as type 0, which is the plain through arrow
// and not "no arrow".
int32_t GetLaneArrowType(const JunctionArmLaneTurnArrows* arrows, int32_t slot) {
  if (!arrows || slot < 0 || slot >= kLaneSlots) return 0;
  return arrows->ArrowTypes[slot];
}

// l is the middle of the front edge and u the unit direction of the arrow; a u of another length
// would distort the box. With l = (0, 0), u = (0, 1), w = 2 and g = 4, the front corners are [4] =
// (-1, 0) and [3] = (1, 0), the back corners [2] = (-1, -4) and [1] = (1, -4), and the centre [0]
// = (0, -2). The grips rely on this numbering: 2 and 4 on the left, 1 and 3 on the right.
void TurnArrowOutlineAt(const sPoint& l, const sPoint& u, double w, double g, sPoint outline[5]) {
  outline[4] = sPoint{l.x - w / 2 * u.y, l.y + w / 2 * u.x, 0};
  outline[2] = sPoint{outline[4].x - g * u.x, outline[4].y - g * u.y, 0};
  outline[1] = sPoint{outline[2].x + w * u.y, outline[2].y - w * u.x, 0};
  outline[3] = sPoint{outline[1].x + g * u.x, outline[1].y + g * u.y, 0};
  outline[0] = sPoint{l.x - g / 2 * u.x, l.y - g / 2 * u.y, 0};
}

// Gives the offset at which the arrow stands clear of the crossing, without changing the stored
// one. The arrow is taken to cover offsets a to a + g and the crossing c to c + w. A negative
// stored offset fails and leaves the output unwritten.
bool GetEffectiveTurnArrowOffset(const JunctionArm* arm, double* offset) {
  if (!arm || !offset) return false;
  const JunctionArmLaneTurnArrows& t = arm->LaneTurnArrows;
  const double a = t.OffsetFromIntersect;
  if (a < 0) return false;
  *offset = a;
  if (!(arm->Flags & kArmCrossings)) return true;
  const double c = arm->Entry.Crossing.Offset;
  const double w = arm->Entry.Crossing.Width;
  const double g = t.Length;
  const double before = t.DistanceBeforeCrossWalk;
  const double after = t.DistanceAfterCrossWalk;
  // An arrow overlapping the crossing, or standing too close behind it, moves out beyond it. With
  // c = 5, w = 3, before = 2, g = 4 and a = 3, the arrow's 3 to 7 overlaps 5 to 8, so the offset
  // becomes 10. A negative clearance turns its own test off.
  if (before >= 0 && c < a + g && a < c + w + before) {
    *offset = c + w + before;
  } else if (after >= 0 && c - after < a + g && a + g < c + w) {
    *offset = c - (after + g);
    // There may be no room between the junction and the crossing. With c = 5, g = 4 and after = 2
    // the offset would be -1, so the arrow goes to the far side instead. The clearance there is
    // floored at 0, since this branch can be reached with a negative one.
    if (*offset < 0) *offset = c + w + std::max(before, 0.0);
  }
  return true;
}

// Finds the point at a distance along the line from its end nearer the junction centre, with the
// line's prolongation allowed for. The optional normal is the tangent there turned by a quarter
// turn.
bool PointOnInnerLineAtOffset(Junction* junction, JunctionArm* arm, const sPLine* line, double offset, sPoint* point,
                              sPoint* normal) {
  if (!junction || !arm || !point || sPLine::Vertexes(line) < 2) return false;
  cExtendedArmAlignment extended(junction, arm, line, false);
  const bool fromEnd = EndsAtJunction(junction, line);
  bool onExtended = false;
  sPLineVertex* vertex = nullptr;
  if (!extended.PointAtDistance(offset, fromEnd, point, &vertex, &onExtended)) return false;
  double tangent = 0;
  // A point on the prolongation takes its tangent from the extended line, as the line itself does
  // not reach that far.
  if (!NearestOnPolyline(onExtended && extended.Extended() ? extended.Extended() : line, *point, nullptr, nullptr, &tangent))
    return false;
  if (normal) *normal = UnitAt(tangent + kHalfPi);
  return true;
}

// Places a lane's arrow by crossing the lane's centre line with a straight line through the
// station along the normal. Where the two do not cross, the centre line is carried on straight
// from its end nearer the station.
bool GetLaneArrowAtStation(Junction* junction, JunctionArm* arm, int32_t lane, const sPoint* station,
                           const sPoint* normal, sPoint* point, sPoint* direction) {
  if (!junction || !arm || !station || !normal || !point || !direction) return false;
  OwnedLine centre;
  if (!CallService<slot::JunctionLaneCentreLine>(static_cast<CorvaldCadEntity*>(junction), arm, lane, kEntrySide,
                                                 &centre.line) ||
      sPLine::Vertexes(&centre.line) < 2)
    return false;
  const sPLine* c = &centre.line;
  const double lanes = ArrowLanes(arm);
  // The half length of the cross-line, twice the widest of the three widths so that it reaches
  // past all the lanes from a station on the inner line. Three road lanes of 4 give at least 24
  // each way.
  const double h = 2 * std::max({lanes * arm->Entry.RoadLaneWidth,
                                 JunctionArm::EntryLanesValue(arm) * arm->Entry.LaneWidth,
                                 CalculateCirculatoryWidth(junction)});
  const sPoint from{station->x + h * normal->x, station->y + h * normal->y, 0};
  const sPoint to{station->x - h * normal->x, station->y - h * normal->y, 0};
  cExtendedArmAlignment extended(junction, arm, c, false);
  OwnedLine hits;
  int32_t count = 0;
  extended.Intersect(&from, &to, &hits.line, false, &count);
  // Several crossings leave no way to tell which one belongs to the station, so the arrow is
  // refused.
  if (count > 1) return false;
  if (count == 1 && hits.line.FirstVertex) {
    const sPoint x = hits.line.FirstVertex->Point;
    double tangent = 0, off = 0;
    if (!NearestOnPolyline(c, x, nullptr, nullptr, &tangent, &off)) return false;
    // A crossing on the prolongation takes the prolongation's direction.
    if (off > CorvaldCadEntity::_1mm(junction) && extended.Extended())
      NearestOnPolyline(extended.Extended(), x, nullptr, nullptr, &tangent);
    *point = sPoint{x.x, x.y, 0};
    *direction = UnitAt(tangent);
    return true;
  }
  // No crossing: the end tangent nearer the station is followed.
  const sPoint& start = c->FirstVertex->Point;
  const sPoint& end = c->LastVertex->Point;
  const bool atStart = Distance(*station, start) < Distance(*station, end);
  double tangent = 0;
  if (atStart) {
    if (!NearestOnPolyline(c, start, nullptr, nullptr, &tangent)) return false;
  } else if (!NearestOnPolyline(c, end, nullptr, nullptr, &tangent)) {
    return false;
  }
  const sPoint e = atStart ? start : end;
  const sPoint u = UnitAt(tangent);
  // The tangent points into the line at its start and out of it at its end. The sign makes the
  // reach run away from the line in both cases.
  const double reach = atStart ? -h : h;
  const sPoint far{e.x + reach * u.x, e.y + reach * u.y, 0};
  sPoint x{};
  if (Intersect2Lines2D(&from, &to, &e, &far, &x) == 0) return false;
  sPoint d = u;
  const bool centreAtStart = Distance(junction->Location, start) < Distance(junction->Location, end);
  // The tangent follows the vertex order. It is turned round where the line starts at the
  // junction, so that this direction points towards the junction.
  if (centreAtStart) d = sPoint{-u.x, -u.y, 0};
  *point = sPoint{x.x, x.y, 0};
  // At the junction end the arrow may not run past the lane's own end. With d = (1, 0), e = (10,
  // 0) and x = (12, 0) the product is -2, so the arrow is put at e. At the outer end the point is
  // kept as found.
  if (atStart == centreAtStart && (e.x - x.x) * d.x + (e.y - x.y) * d.y < 0) *point = sPoint{e.x, e.y, 0};
  *direction = d;
  return true;
}

// Finds the front middle and direction of one lane's arrow. The station is found once on the inner
// definition line and then carried across to the lane, so the arrows of an arm share one station
// whatever the shape of their own centre lines.
bool GetTurnArrowLocation(Junction* junction, JunctionArm* arm, int32_t lane, sPoint* point, sPoint* direction) {
  if (!junction || !arm || !point || !direction) return false;
  JunctionArmLaneTurnArrows& t = arm->LaneTurnArrows;
  // Negative values are reset in the arm itself, so even a query can change it. The offset must be
  // non-negative for GetEffectiveTurnArrowOffset to succeed. The distance after the crosswalk is
  // left alone, and a negative one keeps its test off.
  if (t.OffsetFromIntersect < 0) t.OffsetFromIntersect = 0;
  if (t.DistanceBeforeCrossWalk < 0) t.DistanceBeforeCrossWalk = 0;
  const int32_t n = ArrowLanes(arm);
  if (lane < 0 || lane >= n) return false;
  OwnedLine inner;
  if (GetInnerDefinitionLine(junction, arm, kEntrySide, &inner.line) != 1 || sPLine::Vertexes(&inner.line) < 2)
    return false;
  double x = 0;
  if (!GetEffectiveTurnArrowOffset(arm, &x)) return false;
  const int32_t k = n - lane - 1;
  if (arm->Entry.FlareLaneLength > 0 && k == 0) {
    // With one lane there is no lane n - 2: a missing line is no room.
    const int32_t marking = n - 2;
    const sPLine* line =
        marking >= 0 && marking < kArmLanes ? &arm->Entry.CalculatedLines.Lanes[marking].LaneMarkingLine : nullptr;
    const double room = line && !sPLine::IsEmpty(line) ? sPLineLength(line, nullptr) : 0.0;
    // The flare's arrow needs three arrow lengths beyond its offset along the marking line: a
    // length of 4 at offset 10 asks for 22. Where the line is shorter this lane alone gets no
    // arrow.
    if (3 * t.Length + x > room) return false;
  }
  sPoint station{}, normal{};
  if (!PointOnInnerLineAtOffset(junction, arm, &inner.line, x, &station, &normal)) return false;
  return GetLaneArrowAtStation(junction, arm, k, &station, &normal, point, direction);
}

bool GetTurnArrowOutline(Junction* junction, JunctionArm* arm, int32_t lane, sPoint outline[5]) {
  if (!outline) return false;
  // The corners are cleared first, so a failed call leaves zeros and not the caller's old values.
  for (int32_t i = 0; i < 5; ++i) outline[i] = sPoint{0, 0, 0};
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (!arm || !(arm->LaneTurnArrows.Width > 0) || !(arm->LaneTurnArrows.Length > 0)) return false;
  sPoint location{}, u{};
  if (!GetTurnArrowLocation(junction, arm, lane, &location, &u)) return false;
  TurnArrowOutlineAt(location, u, arm->LaneTurnArrows.Width, arm->LaneTurnArrows.Length, outline);
  return true;
}

// Projects the point onto the inner definition line, prolonged where possible, and stores its
// distance from the junction end as the arm's offset. The crossing is not considered here; the
// position grip does that afterwards. The arm is written on every call that has a point, so a
// caller that only wants to test must put the old offset back.
double SetTurnArrowOffsetFromPoint(Junction* junction, JunctionArm* arm, const sPoint* point, sPoint* pointA,
                                   sPoint* projected) {
  if (!junction || !arm || !point) return arm ? arm->LaneTurnArrows.OffsetFromIntersect : 0.0;
  if (pointA) *pointA = arm->Entry.IntersectPoints.PointA;
  if (projected) *projected = *point;
  OwnedLine inner;
  double offset = 0;
  if (GetInnerDefinitionLine(junction, arm, kEntrySide, &inner.line) == 1 && sPLine::Vertexes(&inner.line) >= 2) {
    cExtendedArmAlignment extended(junction, arm, &inner.line, false);
    const sPLine* line = extended.GetAlignment(true, 0);
    // Without a usable prolonged alignment, the inner line itself serves.
    if (!line || sPLine::Vertexes(line) < 2) line = &inner.line;
    sPoint foot{};
    double along = 0;
    if (NearestOnPolyline(line, *point, &foot, &along)) {
      const double length = sPLineLength(line, nullptr);
      // The distance along is measured from the line's start. On a line of length 50 that ends at
      // the junction, a foot at 42 gives an offset of 8.
      offset = EndsAtJunction(junction, line) ? length - along : along;
      if (projected) *projected = foot;
    }
  }
  arm->LaneTurnArrows.OffsetFromIntersect = offset;
  return offset;
}

// Applies one grip move to the arm, returning 1 when it was handled and -1 when nothing could be
// done. Length, width and offset belong to the arm, so dragging lane 0's arrow changes the arrows
// of all its lanes.
int32_t ProcessTurnArrowGrip(Junction* junction, int32_t armSlot, int32_t kind, const sPoint* point) {
  if (!junction || !point || armSlot < 0 || armSlot >= kJunctionMaxArms) return -1;
  JunctionArm* arm = junction->ArmTable[armSlot].Arm;
  if (!arm) return -1;
  // The dimension of an earlier move goes whatever this move does.
  ClearGripDimensions(junction, kArrowGripDimension);
  sPoint outline[5];
  // This is the outline before the change. The new sizes are measured from its edges, so it must
  // be taken before the arm's values are written.
  if (!GetTurnArrowOutline(junction, arm, 0, outline)) return -1;
  JunctionArmLaneTurnArrows& t = arm->LaneTurnArrows;
  const double foot = JunctionLength1ft(junction);
  const bool dimensions = IsDimensionElementShownWhileDragging(junction) && IsJunctionBeingDragged(junction);
  const sPoint p{point->x, point->y, 0};
  switch (kind) {
    case kGripTurnArrowLength: {
      // The front edge stays where it is and the back follows the cursor, never closer than one
      // foot.
      t.Length = std::max(LineDistance(outline[4], outline[3], p), foot);
      if (dimensions) {
        const sPoint a{(outline[4].x + outline[3].x) / 2, (outline[4].y + outline[3].y) / 2, 0};
        const double along = CalcAngle(&outline[3], &outline[1]);
        const sPoint b{a.x + t.Length * std::cos(along), a.y + t.Length * std::sin(along), 0};
        ArrowGripDimension(junction, a, b, nullptr, t.Length);
      }
      return 1;
    }
    case kGripTurnArrowWidth: {
      const bool left = DrivingSideSign(junction) != -1;
      const double e = left ? LineDistance(outline[2], outline[4], p) : LineDistance(outline[1], outline[3], p);
      const double old = t.Width;
      // The arrow stays centred on its lane, so both sides move when one is dragged. The cursor's
      // distance from the opposite old side is half the old width plus half the new. An old width
      // of 2 and a distance of 3 give 2 * 3 - 2 = 4.
      t.Width = std::max(2 * e - old, foot);
      if (dimensions) {
        const sPoint& a = left ? outline[1] : outline[2];
        const double across = left ? CalcAngle(&outline[2], &outline[1]) : CalcAngle(&outline[1], &outline[2]);
        const double change = (t.Width - old) / 2;
        const sPoint b{a.x + change * std::cos(across), a.y + change * std::sin(across), 0};
        ArrowGripDimension(junction, a, b, nullptr, t.Width);
      }
      return 1;
    }
    case kGripTurnArrowPosition: {
      sPoint pointA{}, projected{};
      SetTurnArrowOffsetFromPoint(junction, arm, &p, &pointA, &projected);
      double effective = 0;
      // A drop on or too near the crossing is stored at the offset where the arrow is really
      // placed. The projected point then has to be found again, because the dimension is drawn to
      // it.
      if (GetEffectiveTurnArrowOffset(arm, &effective) && effective != t.OffsetFromIntersect) {
        t.OffsetFromIntersect = effective;
        OwnedLine inner;
        if (GetInnerDefinitionLine(junction, arm, kEntrySide, &inner.line) == 1)
          PointOnInnerLineAtOffset(junction, arm, &inner.line, effective, &projected, nullptr);
      }
      if (dimensions) {
        OwnedLine inner;
        // The inner line is cut down to the stretch from point A to the arrow, so that the
        // dimension follows its curve. If the cut fails the move still stands, without a
        // dimension.
        if (GetInnerDefinitionLine(junction, arm, kEntrySide, &inner.line) == 1 &&
            TrimsPLineBetweenPoints(&inner.line, &pointA, &projected, CorvaldCadEntity::_1mm(junction)))
          ArrowGripDimension(junction, pointA, projected, &inner.line, t.OffsetFromIntersect);
      }
      return 1;
    }
    default: return -1;
  }
}

// Adds grips to lane 0's arrow only, as its sizes and offset are the whole arm's. Arrows switched
// off, or an arrow that cannot be placed, count as success with no grips.
int32_t AddTurnArrowGrips(Junction* junction, JunctionArm* arm, int32_t armSlot, DwgEntityGripList* list) {
  if (!junction || !arm || !list) return -1;
  if (!(arm->Flags2 & kArmArrowsOn)) return 1;
  sPoint o[5];
  if (!GetTurnArrowOutline(junction, arm, 0, o)) return 1;
  auto middle = [](const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; };
  if (DwgEntityGrip* grip = NewDwgEntityGrip(list, junction, kGripTurnArrowPosition, armSlot, &o[0], 11546, nullptr)) {
    grip->GlyphType = 1;
    // The glyph is turned along the arrow, from its back left corner to its front left one.
    grip->GlyphAngle = CalcAngle(&o[2], &o[4]);
  }
  // The length grip sits on the back edge, because ProcessTurnArrowGrip measures the length from
  // the front edge.
  const sPoint end = middle(o[2], o[1]);
  NewDwgEntityGrip(list, junction, kGripTurnArrowLength, armSlot, &end, 11541, nullptr);
  // The width is measured from the left side on driving side 1, from the
  // right on driving side 2: its grip sits on the other side.
  const sPoint side = DrivingSideSign(junction) != -1 ? middle(o[1], o[3]) : middle(o[2], o[4]);
  NewDwgEntityGrip(list, junction, kGripTurnArrowWidth, armSlot, &side, 11542, nullptr);
  return 1;
}

// Moves an arm's arrows to a point, or only tells whether they would move. It returns 1 for a real
// or possible move of more than 1 mm and -1 otherwise.
int32_t UpdateJunctionArmTurnArrowLocation(CorvaldCadEntity* record, int32_t armId, int32_t, const sPoint* point,
                                           double, int32_t testOnly) {
  Junction* junction = AsJunction(record);
  if (!junction || !point) return -1;
  JunctionArm* arm = FindArmById(junction, armId);
  if (!arm) return -1;
  const sPoint p{point->x, point->y, 0};
  const double old = arm->LaneTurnArrows.OffsetFromIntersect;
  const double now = SetTurnArrowOffsetFromPoint(junction, arm, &p, nullptr, nullptr);
  if (std::fabs(now - old) <= CorvaldCadEntity::_1mm(junction) || testOnly) {
    // The projection has already written the new offset, so a test or a negligible move has to
    // restore the old one.
    arm->LaneTurnArrows.OffsetFromIntersect = old;
    return testOnly && std::fabs(now - old) > CorvaldCadEntity::_1mm(junction) ? 1 : -1;
  }
  return 1;
}

// Hands one block per placed arrow to the host. The result is 1 only if at least one was handed
// over and none was refused; after a refusal the remaining arrows are still handed over.
int32_t OutputJunctionTurnArrows(CorvaldCadEntity* record, int32_t hostArgument, void* hostData) {
  if (!IsActiveJunction(record, true) || !::Settings) return -1;
  Junction* junction = AsJunction(record);
  // The search for the terminator stops at the array's end, so a directory that fills the whole
  // buffer is not read past.
  const std::u16string library(::Settings->ProductLibraryDir,
                               std::find(std::begin(::Settings->ProductLibraryDir),
                                         std::end(::Settings->ProductLibraryDir), u'\0'));
  const std::u16string folder = library + u"\\blocks";
  // A length equal to the limit is refused too, which leaves room for the terminator: at most 511
  // characters pass.
  if (folder.size() >= kFolderLimit) return -1;
  const bool mirrored = DrivingSideSign(junction) == -1;
  int32_t handed = 0;
  bool refused = false;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    if ((arm->Flags & kArmSkipped) || !(arm->Flags2 & kArmArrowsOn)) continue;
    const int32_t n = ArrowLanes(arm);
    for (int32_t d = 0; d < n; ++d) {
      sPoint location{}, u{};
      // A lane without a place, such as a flare too short for its arrow, is passed over and does
      // not count as a refusal.
      if (!GetTurnArrowLocation(junction, arm, d, &location, &u)) continue;
      // On the mirrored driving side the stored types run the other way: with three lanes, lane 0
      // takes slot 2. A slot past the five stored ones gives type 0 through GetLaneArrowType.
      const int32_t slot = mirrored ? n - d - 1 : d;
      const int32_t type = d >= kLaneSlots ? 0 : GetLaneArrowType(&arm->LaneTurnArrows, slot);
      const char16_t* base = TurnArrowBlockName(type);
      if (!base) continue;
      std::u16string name = base;
      if (junction->Flags2 & kJunctionFHArrows) name += mirrored ? u"FHDOL" : u"FH";
      if (name.size() >= kBlockNameLimit) continue;
      CADAlignmentControl c{};
      c.Kind = kControlLaneTurnArrow;
      // Name and folder are borrowed from strings local to this function, and the name lasts only
      // for this pass of the loop.
      c.Name = name.c_str();
      c.Folder = folder.c_str();
      c.ContainerId = kArrowKey;
      c.SubPartKind = d;
      c.UniqueID = kArrowKey;
      c.SubPartID = d;
      // Lane numbers start again at 0 on each arm, so the arm's number goes along to tell equal
      // lanes apart.
      c.UserData = arm->ArmIndex + 1;
      c.LaneTurnArrowLocation[0] = location.x;
      c.LaneTurnArrowLocation[1] = location.y;
      c.LaneTurnArrowLocation[2] = location.z;
      // The quarter turn taken off means that an arrow heading along +y gets rotation 0.
      c.LaneTurnArrowRotation = VectorAngle(&u) - kHalfPi;
      c.LaneTurnArrowLength = arm->LaneTurnArrows.Length;
      c.LaneTurnArrowWidth = arm->LaneTurnArrows.Width;
      ++handed;
      if (MaintainControlledSubEntity(junction, hostArgument, hostData, &c) != 1) refused = true;
    }
  }
  return handed > 0 && !refused ? 1 : -1;
}
