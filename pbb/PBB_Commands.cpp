// Editing a stand: grips, the steps of the stand commands, unique names and
// transforms.
//
// The commands run as steps of the interactive extension's chain: each step
// is prepared once (TestMode set: the templates of the items it adds are
// made and their dialog asked), then applied at cursor positions (TestMode
// 0), and the chain's end tidies the templates away.
#include "pbb/PBB_Commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "DrawingSettings.h"
#include "FollowPts.h"
#include "Grips.h"
#include "InteractiveCommandData.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "lib_geom.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"
#include "platform/services.h"

namespace {

constexpr char kSource[] = "..\\pbb\\PBB_Commands";

constexpr int32_t kTipMoveStand = 10877;
constexpr int32_t kTipMoveBridge = 10878;
constexpr int32_t kTipMoveLeg = 10879;
constexpr int32_t kTipAdjustLine = 10882;
constexpr int32_t kTipMoveService = 10883;
constexpr int32_t kTipAdjustStop = 10891;
// A stop grip stands this many marker lengths beside its stop point.
constexpr double kStopGripMarkers = 5;
constexpr int32_t kStopGripGlyph = 5;

// Scale check of a new stand: a view this many times the reference is too
// large, one under this share of it too small.
constexpr int32_t kBridgeSmallForView = 10038;
constexpr int32_t kBridgeLargeForView = 10039;
// 50 m: the size against which a view is judged.
constexpr double kScaleReference = 50000000;

constexpr int32_t kMostUniqueNames = 10000;
constexpr int32_t kUniqueNameChars = 512;

// Item draw flags that take an item's grips away.
constexpr int16_t kNoGrips = kStandItemHidden | kStandItemNoGrips;

// T is deduced from the argument, so a walk stays in the record type it began with; nothing checks
// that the list really holds that type. The tail gives null. Read Next before freeing an item, not
// after.
template <typename T>
T* Next(const T* item) {
  return static_cast<T*>(HeaderOf(item)->Next);
}
template <typename T>
T* First(const LinkedList& list) {
  return static_cast<T*>(list.Head);
}

// Either flag is enough to refuse grips. Grip numbers count just the items that pass this test, so
// the code that makes grips and the code that finds their items again must both use it, or a grip
// would move another item.
bool Grippable(const AirportStandItemHead* item) { return (item->DrawFlags & kNoGrips) == 0; }

// The angle is in radians from the x axis and z is kept; a negative length goes backwards. From
// (10, 0) with length 5 and angle pi/2 this gives (10, 5).
sPoint Ahead(const sPoint& from, double length, double angle) {
  return {from.x + length * std::cos(angle), from.y + length * std::sin(angle), from.z};
}
// Height is ignored: two points above one another are 0 apart.
double PlanDistance(const sPoint& a, const sPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
// Signed distance of the point's projection along the bearing from the base.
double Along(const sPoint& base, double angle, const sPoint& point) {
  // A dot product with the unit vector of the bearing, so the sideways part drops out and a point
  // behind the base gives a negative value. Base (0, 0), angle 0 and point (30, 4) give 30.
  return (point.x - base.x) * std::cos(angle) + (point.y - base.y) * std::sin(angle);
}

// The factor brings the stored marker length to the measure of Length and Offset, with which the
// callers compare it.
double MarkerLength(const AirportStand* stand) { return stand->StopPointMarkerLength * StandDistanceFactor(stand); }

// Leg grips stand on the RotundaPoint of the pose slots and leg moves start from those slots, so
// both grip entry points pose the bridges before they use them.
void PoseAllBridges(AirportStand* stand) {
  for (auto* bridge = First<AirportStandBoardingBridge>(stand->Bridges); bridge; bridge = Next(bridge))
    PoseBoardingBridge(stand, bridge, nullptr);
}

// A stop point's place follows from its line's start, bearing and Offset. The Location stored in
// the stop is a copy that is refreshed in a few places only, so work out the place here instead of
// reading it.
sPoint StopPlace(const AirportStandCentreLine* line, const AirportStandStopPoint* stop) {
  return Ahead(line->Location, stop->Offset, line->Angle);
}

// Raises a line's length to cover every stop point and one marker.
void CoverStops(AirportStand* stand, AirportStandCentreLine* line) {
  // The marker length is a floor and is not added to the farthest offset. With marker 2 and stops
  // at 10 and 30, a length of 25 becomes 30 and a length of 40 stays.
  double least = MarkerLength(stand);
  for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop))
    least = std::max(least, stop->Offset);
  line->Length = std::max(line->Length, least);
}

// Takes the smallest offset of a line's stop points off the line: its start
// moves up to the first stop point.
void TrimToFirstStop(AirportStand* stand, AirportStandCentreLine* line) {
  // Infinity stands for "no stop point seen", which the finite test below turns into leaving the
  // line as it is.
  double smallest = std::numeric_limits<double>::infinity();
  for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop))
    smallest = std::min(smallest, stop->Offset);
  if (!std::isfinite(smallest)) return;
  // Start, length and offsets change by the same amount, so the stops and the far end keep their
  // places in the plan. Stops at 5 and 20 on a line of 30 become 0 and 15 on a line of 25,
  // starting 5 further on.
  line->Location = Ahead(line->Location, smallest, line->Angle);
  line->Length -= smallest;
  for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) stop->Offset -= smallest;
  // A stop at the very end would leave a line of length 0 after the trim; the marker length is the
  // least it may have.
  line->Length = std::max(line->Length, MarkerLength(stand));
}

// Extends a line backwards by d: its start moves back, every offset grows.
void ExtendBackwards(AirportStandCentreLine* line, double d) {
  // Callers pass a positive d. The far end and the stops stay where they are in the plan: length
  // 20 with a stop at 5, extended by 3, becomes length 23 with the stop at 8.
  line->Location = Ahead(line->Location, -d, line->Angle);
  line->Length += d;
  for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) stop->Offset += d;
}

// ---------------------------------------------------------------------------
// Grips

// The pose slots of a bridge that offer a leg grip: from slot 0 on while a
// slot is linked to a parent or a child. A bridge of one leg without a cab
// buffer has nothing to move its leg against and offers none.
int32_t GrippedPoseSlots(const BoardingBridgeLegPose* slots) {
  // The count ends at the first slot without links, so linked slots must lie together from slot 0.
  // The bound is tested before the slot is read, which keeps a full array from being overrun.
  int32_t count = 0;
  while (count < kBoardingBridgePoseSlots &&
         (slots[count].Parent || slots[count].Next || slots[count].SecondHead))
    ++count;
  return count;
}

// Turns a grip number back into the item it was made for. Nothing but the number ties the two
// together, so the walk has to take the lists in the same order and with the same filters as
// DefineAirportStandGrips.
class GripWalk {
 public:
  explicit GripWalk(AirportStand* stand) : stand_(stand) {}

  // The n-th used pose slot over the grippable bridges, with its bridge.
  BoardingBridgeLegPose* Leg(int32_t n, AirportStandBoardingBridge** owner) const {
    // Count holds the slots of the bridges already passed. With two grippable bridges of 3 and 2
    // slots, n = 4 passes the first (4 is not below 3) and lands on slot 1 of the second (4 - 3).
    // The owner is written only when a slot is found.
    int32_t count = 0;
    for (auto* bridge = First<AirportStandBoardingBridge>(stand_->Bridges); bridge; bridge = Next(bridge)) {
      if (!Grippable(bridge)) continue;
      const int32_t used = GrippedPoseSlots(bridge->Poses);
      if (n < count + used) {
        *owner = bridge;
        return &bridge->Poses[n - count];
      }
      count += used;
    }
    return nullptr;
  }
  template <typename T>
  T* Nth(const LinkedList& list, int32_t n) const {
    // The decrement runs only for grippable items, because the && stops before it for the others;
    // a hidden item therefore uses up no number. Past the last item the result is null.
    for (auto* item = First<T>(list); item; item = Next(item))
      if (Grippable(item) && n-- == 0) return item;
    return nullptr;
  }

 private:
  AirportStand* stand_;
};

}  // namespace

const char16_t* StandGripKindName(int32_t type) {
  // The sign tells grips of one kind apart (a line's start is negative, its end positive), so the
  // kind is the magnitude.
  switch (std::abs(type)) {
    case kStandGripStand: return u"MoveStand";
    case kStandGripBridge: return u"MoveStandBridge";
    case kStandGripLeg: return u"MoveStandBridgeLeg";
    case kStandGripLine: return u"AdjustStopCentreLine";
    case kStandGripService: return u"MoveService";
    default: return u"None";
  }
}

// Numbers start again at 0 for each kind of grip, and MoveAirportStandGrip finds the item from
// kind and number alone. A change of order or filter here needs the same change in GripWalk and
// MoveLineGrip. A list given by the caller is added to as it is; the stand's own list is emptied
// first.
int32_t DefineAirportStandGrips(AirportStand* stand, DwgEntityGripList* list) {
  if (!stand) return -1;
  if (!list) {
    list = &stand->HostData.GripList;
    ReleaseDwgEntityGripList(list);
  }
  // 1. - 2.
  PoseAllBridges(stand);
  NewDwgEntityGrip(list, stand, -kStandGripStand, 0, &stand->Location, kTipMoveStand, nullptr);
  // 3. A host without a user interface moves the stand as a whole only.
  if (Settings && Settings->ConsoleHost) return 1;
  // 4. - 5.
  int32_t number = 0;
  for (auto* bridge = First<AirportStandBoardingBridge>(stand->Bridges); bridge; bridge = Next(bridge))
    if (Grippable(bridge)) NewDwgEntityGrip(list, stand, -kStandGripBridge, number++, &bridge->Location, kTipMoveBridge, nullptr);
  // Leg numbers run on from one bridge to the next; GripWalk::Leg undoes this by adding up the
  // slots of the bridges before.
  number = 0;
  for (auto* bridge = First<AirportStandBoardingBridge>(stand->Bridges); bridge; bridge = Next(bridge)) {
    if (!Grippable(bridge)) continue;
    const int32_t used = GrippedPoseSlots(bridge->Poses);
    for (int32_t i = 0; i < used; ++i)
      NewDwgEntityGrip(list, stand, kStandGripLeg, number++, &bridge->Poses[i].RotundaPoint, kTipMoveLeg, nullptr);
  }
  // 6.
  const double beside = kStopGripMarkers * MarkerLength(stand);
  number = 0;
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line)) {
    if (!Grippable(line)) continue;
    const sPoint end = Ahead(line->Location, line->Length, line->Angle);
    // A line takes two numbers, start then end, and each grippable stop on it two more. A line
    // with two such stops uses 0 to 5, and the next line starts at 6. A line that is not grippable
    // takes its stops' grips away with it.
    NewDwgEntityGrip(list, stand, -kStandGripLine, number++, &line->Location, kTipAdjustLine, nullptr);
    NewDwgEntityGrip(list, stand, kStandGripLine, number++, &end, kTipAdjustLine, nullptr);
    for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) {
      if (!Grippable(stop)) continue;
      const sPoint at = StopPlace(line, stop);
      // The two grips stand across the line at the stop, one to the left of the bearing and one to
      // the right. With a marker length of 2 each is 10 from the stop.
      const sPoint a = Ahead(at, beside, line->Angle + kHalfPi);
      const sPoint b = Ahead(at, -beside, line->Angle + kHalfPi);
      // The number advances even when no grip could be made, so the later grips still match the
      // count in MoveLineGrip.
      DwgEntityGrip* first = NewDwgEntityGrip(list, stand, kStandGripLine, number++, &a, kTipAdjustStop, nullptr);
      if (first) SetDwgEntityGripGlyph(first, kStopGripGlyph, line->Angle);
      DwgEntityGrip* second = NewDwgEntityGrip(list, stand, kStandGripLine, number++, &b, kTipAdjustStop, nullptr);
      if (second) {
        SetDwgEntityGripGlyph(second, kStopGripGlyph, line->Angle);
        SetDwgEntityGripAnchor(second, 1, &a);
      }
    }
  }
  // 7.
  number = 0;
  for (auto* service = First<AirportStandService>(stand->Services); service; service = Next(service))
    if (Grippable(service))
      NewDwgEntityGrip(list, stand, -kStandGripService, number++, &service->Location, kTipMoveService, nullptr);
  return 1;
}

namespace {

void PostGripEvent(int32_t type) {
  // Keys and values pair up by index, and the 5 in the call is the length of both arrays; a new
  // key needs its value in the same place and a higher count.
  const char16_t* const keys[] = {u"ORV.GRIPTYPE", u"ORV.MENUKEYDOWN", u"ORV.CONTROLKEYDOWN", u"ORV.GRIPNAME",
                                  u"ORV.OBJECTTYPE"};
  const char16_t* const values[] = {u"GripMove", platform::AltKeyDown() ? u"true" : u"false",
                                    platform::ControlKeyDown() ? u"true" : u"false", StandGripKindName(type),
                                    u"BordingBridge"};
  LogDesktopAnalyticsWayPoint(u"ORV.GRIP", u"ORV.GRIP_STATE", keys, values, 5);
}

// A stop point dragged to the point: its offset follows the point's
// projection onto the line; a projection behind the start extends the line
// backwards, else the start moves up to the first stop point.
void MoveStop(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop, const sPoint& to) {
  // Only the part of the drag along the line counts; a sideways pull changes nothing.
  const double along = Along(line->Location, line->Angle, to);
  if (along >= 0) {
    stop->Offset = along;
    // Dragging the first of two stops at 10 and 20 to 15 gives offsets 15 and 20. The start then
    // moves up by 15 and the offsets become 0 and 5, with the other stop still in its place.
    TrimToFirstStop(stand, line);
  } else {
    // Extending shifts the dragged stop as well, so its offset is set to 0 afterwards. For a drag
    // to -4 with stops at 10 and 20, the start goes back 4, the offsets become 14 and 24, and the
    // dragged one then becomes 0.
    ExtendBackwards(line, -along);
    stop->Offset = 0;
  }
  // Needed when the stop was pulled past the end: stops at 10 and 20 on a line of 30, the second
  // dragged to 50, give offsets 0 and 40 on a trimmed length of 20, which is raised to 40.
  CoverStops(stand, line);
  // Comes last so that the docking sees the final start, length and offset.
  DockStandAircraft(stand, line, stop, nullptr);
}

void MoveLineGrip(AirportStand* stand, int32_t n, const sPoint& to) {
  // Counts the numbers in the order in which DefineAirportStandGrips gave them out: start, end,
  // then two for each grippable stop.
  int32_t number = 0;
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line)) {
    if (!Grippable(line)) continue;
    if (n == number) {
      // Bearing, length and offsets stay, so dragging the start shifts the whole line with its
      // stops instead of stretching it.
      line->Location = to;
      DockStandAircraft(stand, line, nullptr, nullptr);
      return;
    }
    if (n == number + 1) {
      line->Length = PlanDistance(line->Location, to);
      // An end dropped on the start has no direction, so the line keeps the bearing it had.
      if (line->Length > 0) line->Angle = std::atan2(to.y - line->Location.y, to.x - line->Location.x);
      // Unlike CoverStops, this keeps one marker length beyond the farthest stop. With marker 2
      // and a stop at 30, an end dragged to 12 from the start gives a length of 32, in the new
      // direction.
      double least = MarkerLength(stand);
      for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop))
        least = std::max(least, stop->Offset + MarkerLength(stand));
      line->Length = std::max(line->Length, least);
      DockStandAircraft(stand, line, nullptr, nullptr);
      return;
    }
    number += 2;
    for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) {
      if (!Grippable(stop)) continue;
      // Both grips of a stop do the same. The target is projected onto the line, so it does not
      // matter on which side the grip stands.
      if (n == number || n == number + 1) {
        MoveStop(stand, line, stop, to);
        return;
      }
      number += 2;
    }
  }
}

}  // namespace

int32_t MoveAirportStandGrip(AirportStand* stand, DwgEntityGrip* grip, const sPoint* newLocation) {
  if (!stand || !grip || !newLocation) return -1;
  // The copy keeps the target fixed while posing and moving rewrite the stand, even if the
  // caller's pointer leads into it. A number that finds no item changes nothing by itself and
  // still answers 1.
  const sPoint to = *newLocation;
  const int32_t n = grip->Number;
  // 1. - 2.
  PoseAllBridges(stand);
  // No event is posted while the host drags, so the positions on the way are not logged one by
  // one.
  if (!stand->HostData.IsDragging) PostGripEvent(grip->Type);
  // 3.
  const GripWalk walk(stand);
  switch (std::abs(grip->Type)) {
    // Passing the stand's own Location as the start is fine, because the shift is worked out
    // before Location is changed.
    case kStandGripStand: MoveAirportStand(stand, &stand->Location, &to); break;
    case kStandGripBridge:
      if (auto* bridge = walk.Nth<AirportStandBoardingBridge>(stand->Bridges, n)) bridge->Location = to;
      break;
    case kStandGripLeg: {
      AirportStandBoardingBridge* bridge = nullptr;
      if (BoardingBridgeLegPose* slot = walk.Leg(n, &bridge)) AimBoardingBridgeLeg(stand, bridge, slot, &to);
      break;
    }
    case kStandGripLine: MoveLineGrip(stand, n, to); break;
    case kStandGripService:
      if (auto* service = walk.Nth<AirportStandService>(stand->Services, n)) service->Location = to;
      break;
    default: break;
  }
  // 4.
  RecalculateAirportStand(stand);
  return 1;
}

// ---------------------------------------------------------------------------
// Transforms

int32_t TransformStand(AirportStand* stand, const sMatrix* matrix) {
  if (!stand || !matrix) return -1;
  // 1.
  TransformHostInterfaceData(&stand->HostData, matrix);
  MatrixTransformPt(matrix, &stand->Location);
  // 2. Angles first, at the points they turn about, then the points.
  for (auto* bridge = First<AirportStandBoardingBridge>(stand->Bridges); bridge; bridge = Next(bridge)) {
    // An angle is transformed at the point it turns about, and that point must still be the old
    // one; the base is therefore moved further down.
    MatrixTransformAngle(matrix, &bridge->Location, &bridge->CillAngle);
    // GrippedPoseSlots would not do here: it gives 0 for a bridge of one leg without a cab buffer,
    // and the pose of that bridge would stay behind.
    const int32_t used = UsedPoseSlots(bridge->Poses);
    for (int32_t i = 0; i < used; ++i) {
      BoardingBridgeLegPose& slot = bridge->Poses[i];
      // The first slot of a chain turns about the bridge's base, a later one about its parent's
      // RotundaPoint.
      const sPoint about = slot.Parent ? slot.Parent->RotundaPoint : bridge->Location;
      MatrixTransformAngle(matrix, &about, &slot.Angle);
    }
    MatrixTransformPt(matrix, &bridge->Location);
    // The points wait for a loop of their own. Moved together with the angles, a parent would
    // already be at its new place when its child's angle is transformed about it.
    for (int32_t i = 0; i < used; ++i) MatrixTransformPt(matrix, &bridge->Poses[i].RotundaPoint);
  }
  // 3.
  for (auto* service = First<AirportStandService>(stand->Services); service; service = Next(service))
    MatrixTransformPt(matrix, &service->Location);
  // Length and the stop offsets are not touched, since moves and turns keep them. The stops follow
  // because their places are worked out from the line.
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line)) {
    MatrixTransformAngle(matrix, &line->Location, &line->Angle);
    MatrixTransformPt(matrix, &line->Location);
  }
  // 4.
  CallService<slot::UpdateControlEntities>(reinterpret_cast<CorvaldCadEntity*>(stand), int32_t{1}, matrix);
  return 1;
}

// Only the difference of the points counts, and neither has to lie on the stand: from (10, 0) to
// (15, 2) shifts everything by 5 and 2.
int32_t MoveAirportStand(AirportStand* stand, const sPoint* from, const sPoint* to) {
  if (!stand || !from || !to) return -1;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixTranslate(&matrix, to->x - from->x, to->y - from->y, to->z - from->z);
  return TransformStand(stand, &matrix);
}

int32_t RotateAirportStand(AirportStand* stand, const sPoint* base, double angle) {
  if (!stand || !base) return -1;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, angle, base->x, base->y, base->z);
  return TransformStand(stand, &matrix);
}

// ---------------------------------------------------------------------------
// Adding lines

int32_t AddStandCentreLine(AirportStand* stand, const sPoint* first, const sPoint* second,
                           const AirportStandCentreLine* lineTemplate, const AirportStandStopPoint* stopTemplate) {
  if (!stand || !first || !second) return -1;
  // 1.
  const bool firstNearer = PlanDistance(*first, stand->Location) <= PlanDistance(*second, stand->Location);
  // The line starts at the end nearer the stand's base whatever the order of the picks, and at the
  // first point when both are equally far. Offsets and bearing are measured from this end.
  const sPoint start = firstNearer ? *first : *second;
  const sPoint end = firstNearer ? *second : *first;
  // 2.
  auto* line = AllocateRecord<AirportStandCentreLine>(kStructIdAirportStandCentreLine, kSource, __LINE__);
  if (!line) return -1;
  if (lineTemplate) CopyStandCentreLine(stand, line, lineTemplate);
  line->Header.Parent = stand;
  // The line is numbered before it joins the list, so its own number, perhaps copied from the
  // template, is not counted among those taken.
  if (SetNextUniqueID(line, &stand->CentreLines) != 1) {
    FreeStandCentreLine(line);
    return -1;
  }
  AddToLList(line, &stand->CentreLines);
  // Place, length and bearing come from the two points and replace what the template brought
  // along.
  line->Location = start;
  line->Length = PlanDistance(start, end);
  // Two equal points have no direction: the bearing becomes 0 and the line is then raised to one
  // marker length.
  line->Angle = line->Length > 0 ? std::atan2(end.y - start.y, end.x - start.x) : 0.0;
  line->Length = std::max(line->Length, MarkerLength(stand));
  // 3.
  auto* stop = AllocateRecord<AirportStandStopPoint>(kStructIdAirportStandStopPoint, kSource, __LINE__);
  if (!stop) {
    // The line is already in the stand's list here; freeing it also unlinks it, so the stand is
    // left as it was.
    FreeStandCentreLine(line);
    return -1;
  }
  if (stopTemplate) CopyStandStopPoint(stand, stop, stopTemplate);
  stop->Header.Parent = line;
  SetNextUniqueID(stop, &line->StopPoints);
  AddToLList(stop, &line->StopPoints);
  if (!stopTemplate) stop->Offset = 0;
  stop->Location = StopPlace(line, stop);
  // A template's offset may lie past the picked end: points 20 apart with an offset of 35 give a
  // length of 35.
  CoverStops(stand, line);
  // 4.
  if (lineTemplate || stopTemplate) return 1;
  // Without templates the user is asked now, with the line already in the stand. Any answer but 1
  // takes the line out again together with its stop, and the result is 0 whatever the dialog said.
  const int32_t answer = ShowAddPBBStandLineDialog(nullptr, line, stop, stand);
  if (answer == 1) return 1;
  FreeStandCentreLine(line);
  return 0;
}

int32_t AddBoardingBridgeStopLine(AirportStand* stand, FollowPts* points) {
  if (!stand || !points) return -1;
  FollowPts* last = points;
  int32_t count = 1;
  // A picked line is as long as the user made it; only its ends matter.
  while (NextFollowPts(last)) {
    last = NextFollowPts(last);
    ++count;
  }
  // A single point makes no line.
  if (count < 2) return -1;
  const bool firstNearer =
      PlanDistance(points->Point, stand->Location) < PlanDistance(last->Point, stand->Location);
  // Only the segment at the end nearer the stand becomes the line. Of four points these are the
  // first two or the last two; AddStandCentreLine then decides which of the pair is the start.
  const FollowPts* a = firstNearer ? points : PreviousFollowPts(last);
  const FollowPts* b = firstNearer ? NextFollowPts(points) : last;
  const int32_t result = AddStandCentreLine(stand, &a->Point, &b->Point, nullptr, nullptr);
  // For any other result the line has been freed again or was never made, so there is nothing to
  // recalculate.
  if (result == 1) RecalculateAirportStand(stand);
  return result;
}

// ---------------------------------------------------------------------------
// Unique names

int32_t GetUniqueName(void* firstEntity, int32_t stringId, char16_t* name, int32_t sizeOfName) {
  // The size counts characters, and the string call below gets it doubled, as bytes. A size of 0
  // or less writes no name but still returns a number.
  const int32_t chars = std::clamp(sizeOfName, 0, kUniqueNameChars);
  char16_t text[kUniqueNameChars + 1] = {};
  int32_t k = 1;
  for (; k <= kMostUniqueNames; ++k) {
    const std::u16string number = DecimalText(k);
    text[0] = u'\0';
    if (chars > 0) GetQZCoreString(stringId, text, chars * 2, number.c_str(), nullptr, nullptr, nullptr);
    bool taken = false;
    for (const void* item = firstEntity; item && !taken; item = HeaderOf(item)->Next) {
      const char16_t* own = sCharPtr(static_cast<const AirportStandItemHead*>(item)->Name);
      taken = CompareTextNoCase(own ? own : u"", text) == 0;
    }
    if (!taken || !firstEntity) break;
  }
  // With every number taken the loop ends at 10001; this brings the result back to 10000, the
  // number in the last text tried.
  k = std::min(k, kMostUniqueNames);
  if (name && chars > 0) CopyText(name, chars, text);
  return k;
}

// ---------------------------------------------------------------------------
// Creating a stand

namespace {

bool DrawingHasStand(const DrawingSettings* settings) {
  for (const void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next)
    if (HeaderOf(item)->StructID == kStructIdAirportStand) return true;
  return false;
}

// Asks about a view in which the stand's bridges would look too small or
// too large; true when the user changed the scale.
bool ScaleChanged(AirportStand* stand, DrawingSettings* settings) {
  double viewHeight = 0, pixelHeight = 0, gripSize = 0, twist = 0;
  int32_t planView = 0;
  // Without details of the view there is nothing to judge, so nothing is asked.
  if (GetHostCadViewDetails(&viewHeight, &pixelHeight, &planView, &gripSize, &twist) != 1) return false;
  const double reference = kScaleReference * StandDistanceFactor(stand);
  int32_t prompt = 0;
  // With the reference at 50 m, a view higher than 5000 m asks about bridges too small, and one
  // lower than 75 m about bridges too large. Between the two no question comes up.
  if (viewHeight / 100 > reference)
    prompt = kBridgeSmallForView;
  else if (2 * viewHeight / 3 < reference)
    prompt = kBridgeLargeForView;
  return prompt && ConfirmScale(nullptr, settings, prompt, 0) == 1;
}

// An early return leaves *out untouched, so callers set it to null beforehand. When it is written,
// the stand belongs to the caller.
int32_t CreateStandWithChecks(int32_t allowPrompts, AirportStand** out) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return -1;
  // 1.
  if (settings->AutoCheckScale && !DrawingHasStand(settings)) {
    const int32_t checked = CheckDrawingScale(nullptr, settings, kStructIdAirportStand);
    if (checked != 1) return checked;
  }
  // 2.
  AirportStand* stand = nullptr;
  int32_t result = CreateAirportStand(0, settings, &stand);
  if (result == 1 && stand && allowPrompts && settings->PromptScale && ScaleChanged(stand, settings)) {
    // The first stand was made under the old scale, so it is dropped and a new one made after the
    // change. The question is not asked a second time.
    DropAirportStand(&stand);
    result = CreateAirportStand(0, settings, &stand);
  }
  // 3.
  if (result != 1 && stand) DropAirportStand(&stand);
  *out = stand;
  return result;
}

void PostCreationEvent(const BoardingBridgeDefinition* definition) {
  const char16_t* keys[] = {u"ORV.STANDARD", u"ORV.OBJTYPE"};
  const char16_t* standard = definition ? sCharPtr(definition->Name) : u"";
  const char16_t* values[] = {standard ? standard : u"", u"BoardingBridge"};
  LogDesktopAnalyticsWayPoint(u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE", keys, values, 2);
}

}  // namespace

int32_t CreateAirportStandInDrawing(BoardingBridgeDefinition*, int32_t allowPrompts, AirportStand** stand) {
  if (!stand) return -1;
  *stand = nullptr;
  return CreateStandWithChecks(allowPrompts, stand);
}

int32_t StartBoardingBridgeCommand(DrawingSettings* settings, AirportStand* stand, int32_t subCommand,
                                   BoardingBridgeDefinition* definition) {
  switch (subCommand) {
    case 6000: {
      // The explorer takes the command by address; a local copy is given and what it may write
      // there is dropped.
      int32_t sub = subCommand;
      return BoardingBridgeExplorer(settings, 0, &sub, nullptr);
    }
    case 6001:
    case 6002: return 1;
    // Without a stand the editor is called with the id -1.
    case 6004: return EditStand(nullptr, stand ? stand->HostData.ID : -1, 0);
    case 6003: {
      AirportStand* created = nullptr;
      const int32_t made = CreateStandWithChecks(1, &created);
      if (made != 1 || !created) return made;
      const int32_t answer = ShowAddPBBStandDialog(nullptr, created);
      // The stand is created before the dialog so that the dialog has something to edit; a refusal
      // therefore has to drop it again.
      if (answer != 1) {
        DropAirportStand(&created);
        return answer;
      }
      const int32_t result = StartInteractiveCommandInHost(settings, reinterpret_cast<CorvaldCadEntity*>(created), 6003);
      // Without the interactive extension nothing takes the stand over: it
      // goes, and nothing was created. Whatever else the interactive command
      // answers, the stand stands in the drawing.
      if (result == kStatusNotAvailable) {
        DropAirportStand(&created);
        return result;
      }
      // Reached only when the stand stays in the drawing.
      PostCreationEvent(definition);
      return result;
    }
    default:
      return StartInteractiveCommandInHost(settings, reinterpret_cast<CorvaldCadEntity*>(stand), subCommand);
  }
}

// ---------------------------------------------------------------------------
// The steps of the stand commands

namespace {

template <typename T>
T* NewTemplate(int32_t structId) {
  return AllocateRecord<T>(structId, kSource, __LINE__);
}

// A dialog's answer for a template: 1 keeps it, anything else frees it.
template <typename T, typename FreeFn>
int32_t Keep(int32_t answer, T** slot, FreeFn free) {
  if (answer == 1) return 1;
  // The slot is emptied along with the free, because the next preparation and the tidying both
  // free whatever it still holds.
  free(*slot);
  *slot = nullptr;
  return answer;
}

bool AnyAircraft(const AirportStand* stand) {
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line))
    for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop))
      if (stop->Aircraft.Head) return true;
  return false;
}

// The chosen definition as the default of the drawing's pool: a copy made in
// the pool when it comes from elsewhere.
BoardingBridgeDefinition* MakePoolDefault(DrawingSettings* settings, BoardingBridgeDefinition* chosen) {
  BoardingBridgeLibraryFile* pool = settings ? settings->BoardingBridgePool : nullptr;
  if (!pool || !chosen) return chosen;
  // A definition from another file is copied, so that the pool's default is one of its own. If the
  // copy fails, the pool keeps its former default and the chosen definition is returned.
  if (chosen->File != pool) {
    BoardingBridgeDefinition* copy = NewBoardingBridgeDefinition(pool, nullptr, settings, chosen);
    if (!copy) return chosen;
    chosen = copy;
  }
  pool->DefaultDefinition = chosen;
  return chosen;
}

// Steps that act on existing items answer -1 when the stand has none of the kind they need. Steps
// that add items free the template of an earlier preparation, make a new one and let the dialog
// decide whether it stays in the state for Apply.
int32_t Prepare(InteractiveCommandData* data, AirportStand* stand, int32_t command) {
  StandCommandState& state = data->Stand;
  DrawingSettings* settings = data->Settings ? data->Settings : stand->HostData.DrawingSettings;
  const bool lines = stand->CentreLines.Head != nullptr;
  switch (command) {
    case 6001:
    case 6002:
    case 6003:
    case 6006:
    case 6007: return 1;
    case 6004: return EditStand(nullptr, stand->HostData.ID, 0);
    case 6005: {
      FreeStandCentreLine(state.LineTemplate);
      FreeStandStopPoint(state.StopTemplate);
      state.LineTemplate = NewTemplate<AirportStandCentreLine>(kStructIdAirportStandCentreLine);
      state.StopTemplate = NewTemplate<AirportStandStopPoint>(kStructIdAirportStandStopPoint);
      if (!state.LineTemplate || !state.StopTemplate) return Keep(-1, &state.LineTemplate, FreeStandCentreLine);
      const int32_t answer = ShowAddPBBStandLineDialog(nullptr, state.LineTemplate, state.StopTemplate, stand);
      // One dialog fills both templates, so its single answer keeps or frees both.
      Keep(answer, &state.StopTemplate, FreeStandStopPoint);
      return Keep(answer, &state.LineTemplate, FreeStandCentreLine);
    }
    case 6008:
    case 6010: return lines ? 1 : -1;
    case 6009: {
      if (!lines) return -1;
      FreeStandStopPoint(state.StopTemplate);
      state.StopTemplate = NewTemplate<AirportStandStopPoint>(kStructIdAirportStandStopPoint);
      if (!state.StopTemplate) return -1;
      return Keep(ShowAddPBBStopLineDialog(nullptr, state.StopTemplate, stand), &state.StopTemplate,
                  FreeStandStopPoint);
    }
    case 6011: {
      BoardingBridgeDefinition* definition = GetDefaultBoardingBridgeDefinition();
      if (!definition) {
        int32_t sub = command;
        if (BoardingBridgeExplorer(settings, 1, &sub, &definition) != 1 || !definition) return -1;
      }
      // The choice reaches Apply through the pool and not through the command state: the 6011 step
      // there reads the pool's DefaultDefinition.
      MakePoolDefault(settings, definition);
      FreeStandBridge(state.BridgeTemplate);
      state.BridgeTemplate = NewTemplate<AirportStandBoardingBridge>(kStructIdAirportStandBoardingBridge);
      if (!state.BridgeTemplate) return -1;
      return Keep(ShowAddBoardingBridgeDialog(nullptr, state.BridgeTemplate, stand), &state.BridgeTemplate,
                  FreeStandBridge);
    }
    case 6012:
    case 6013: return stand->Bridges.Head ? 1 : -1;
    case 6014: {
      if (!lines) return -1;
      const int32_t chosen = SelectVehicle(&state.Vehicle);
      if (chosen != 1) return chosen;
      FreeStandAircraft(state.AircraftTemplate);
      state.AircraftTemplate = BuildAircraftDockOutline(stand, &state.Vehicle);
      if (!state.AircraftTemplate) return -1;
      // Without bridges there is nothing to dock to, so the dialog is skipped and the aircraft
      // template kept.
      if (!stand->Bridges.Head) return 1;
      return Keep(ShowDockAircraftDialog(nullptr, state.AircraftTemplate, stand), &state.AircraftTemplate,
                  FreeStandAircraft);
    }
    case 6015: return AnyAircraft(stand) ? 1 : -1;
    case 6016: {
      FreeStandService(state.ServiceTemplate);
      state.ServiceTemplate = NewTemplate<AirportStandService>(kStructIdAirportStandService);
      if (!state.ServiceTemplate) return -1;
      return Keep(ShowAddApronServicePointDialog(nullptr, state.ServiceTemplate, stand), &state.ServiceTemplate,
                  FreeStandService);
    }
    case 6017: return stand->Services.Head ? 1 : -1;
    default: return -1;
  }
}

// The item of a list nearest the point by the distance the function gives.
template <typename T, typename Distance>
T* Nearest(const LinkedList& list, Distance distance) {
  T* best = nullptr;
  double least = std::numeric_limits<double>::infinity();
  for (auto* item = First<T>(list); item; item = Next(item)) {
    const double d = distance(item);
    // The strict comparison keeps the first of several equally near items, and an empty list gives
    // null. Only the order of the distances matters, so squared ones serve as well.
    if (d < least) {
      least = d;
      best = item;
    }
  }
  return best;
}

AirportStandCentreLine* NearestLine(AirportStand* stand, const sPoint& at, int32_t finite) {
  return Nearest<AirportStandCentreLine>(stand->CentreLines, [&](const AirportStandCentreLine* line) {
    // The tiny least length keeps the two points apart, so a line of length 0 still has its
    // direction.
    const sPoint end = Ahead(line->Location, std::max(line->Length, 1e-9), line->Angle);
    return DistanceToLine2DSQRD(&line->Location, &end, finite, &at);
  });
}

// The stop point nearest the point over every line, with its line; the
// stop points' places are brought up to date on the way.
AirportStandStopPoint* NearestStop(AirportStand* stand, const sPoint& at, AirportStandCentreLine** owner) {
  // The owner is written together with the best stop, so the two belong together. Without a stop
  // the result is null and the owner stays as the caller set it.
  AirportStandStopPoint* best = nullptr;
  double least = std::numeric_limits<double>::infinity();
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line))
    for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) {
      stop->Location = StopPlace(line, stop);
      const double d = PlanDistance(stop->Location, at);
      if (d < least) {
        least = d;
        best = stop;
        *owner = line;
      }
    }
  return best;
}

// The docked aircraft whose outline passes nearest the point.
AirportStandAircraft* NearestAircraft(AirportStand* stand, const sPoint& at) {
  AirportStandAircraft* best = nullptr;
  double least = std::numeric_limits<double>::infinity();
  for (auto* line = First<AirportStandCentreLine>(stand->CentreLines); line; line = Next(line))
    for (auto* stop = First<AirportStandStopPoint>(line->StopPoints); stop; stop = Next(stop)) {
      const sPoint place = StopPlace(line, stop);
      for (auto* aircraft = First<AirportStandAircraft>(stop->Aircraft); aircraft; aircraft = Next(aircraft))
        for (auto* outline = First<AirportStandAircraftOutline>(aircraft->Outlines); outline;
             outline = Next(outline)) {
          const AircraftOutlineVertex* v = VertexesOf(outline);
          const int32_t n = outline->NumberOfVertexes;
          for (int32_t i = 0; i < n; ++i) {
            // Outline vertexes are polar: a distance and an angle about the stop point, the angle
            // counted from the line's bearing. On a line at 90 degrees, a vertex with distance 10
            // and angle 0 lies 10 beyond the stop along the line.
            const sPoint a = Ahead(place, v[i].Distance, v[i].Angle + line->Angle);
            // The last vertex of a closed outline joins back to vertex 0. In an open one it is
            // paired with itself, which measures to that point alone and adds no edge. With 4
            // vertexes and i = 3, j is 0 or 3.
            const int32_t j = i + 1 < n ? i + 1 : (outline->Closed ? 0 : i);
            const sPoint b = Ahead(place, v[j].Distance, v[j].Angle + line->Angle);
            const double d = DistanceToLine2DSQRD(&a, &b, 1, &at);
            if (d < least) {
              least = d;
              best = aircraft;
            }
          }
        }
    }
  return best;
}

// Templates are copied and never used up, so one preparation serves many positions. Many steps
// answer -1 after they have done their work too, so the result does not tell whether the stand
// changed.
int32_t Apply(InteractiveCommandData* data, AirportStand* stand, int32_t command, const sPoint& at) {
  StandCommandState& state = data->Stand;
  switch (command) {
    case 6003: return MoveAirportStand(stand, &stand->Location, &at);
    case 6006: return AddStandCentreLine(stand, &data->BasePoint, &at, state.LineTemplate, state.StopTemplate);
    case 6008:
      FreeStandCentreLine(NearestLine(stand, at, 1));
      return 1;
    case 6009: {
      // Called with finite 0, unlike the removal above: a stop may be placed before the start or
      // past the end, and the line is extended to reach it.
      AirportStandCentreLine* line = NearestLine(stand, at, 0);
      if (!line) return -1;
      auto* stop = NewTemplate<AirportStandStopPoint>(kStructIdAirportStandStopPoint);
      if (!stop) return -1;
      if (state.StopTemplate) CopyStandStopPoint(stand, stop, state.StopTemplate);
      stop->Header.Parent = line;
      if (SetNextUniqueID(stop, &line->StopPoints) != 1) {
        FreeStandStopPoint(stop);
        return -1;
      }
      const double a = Along(line->Location, line->Angle, at);
      // With a = -5 the start goes back 5, a stop at 3 becomes 8 and so keeps its place, and the
      // new stop gets offset 0.
      if (a < 0) ExtendBackwards(line, -a);
      AddToLList(stop, &line->StopPoints);
      stop->Offset = std::max(a, 0.0);
      // The end stays at least one marker length past the new stop: at 40 with marker 2, a line of
      // 30 becomes 42. Behind the start, the extension has already added the length.
      if (a >= 0) line->Length = std::max(line->Length, a + MarkerLength(stand));
      return -1;
    }
    case 6010: {
      AirportStandCentreLine* line = nullptr;
      AirportStandStopPoint* stop = NearestStop(stand, at, &line);
      if (!stop) return -1;
      FreeStandStopPoint(stop);
      // A line goes together with its last stop point. Otherwise its start moves up to the first
      // one left, which matters when the removed stop was the first.
      if (!line->StopPoints.Head)
        FreeStandCentreLine(line);
      else
        TrimToFirstStop(stand, line);
      return -1;
    }
    case 6011: {
      BoardingBridgeLibraryFile* pool =
          stand->HostData.DrawingSettings ? stand->HostData.DrawingSettings->BoardingBridgePool : nullptr;
      CreateBoardingBridge(stand, state.BridgeTemplate, pool ? pool->DefaultDefinition : nullptr, &at);
      return -1;
    }
    case 6013:
      // Bridges are judged by their base points, not by how far their legs reach. With no bridge
      // the free gets null, which it accepts.
      FreeStandBridge(Nearest<AirportStandBoardingBridge>(
          stand->Bridges, [&](const AirportStandBoardingBridge* b) { return PlanDistance(b->Location, at); }));
      return -1;
    case 6014: {
      AirportStandCentreLine* line = nullptr;
      AirportStandStopPoint* stop = NearestStop(stand, at, &line);
      if (!stop || !state.AircraftTemplate) return -1;
      auto* aircraft = NewTemplate<AirportStandAircraft>(kStructIdAirportStandAircraft);
      if (!aircraft) return -1;
      aircraft->Header.Parent = stop;
      AddToLList(aircraft, &stop->Aircraft);
      // The copy also checks the docked slots against the bridges of the stand, so a slot naming a
      // bridge removed since the preparation is cleared.
      CopyStandAircraft(stand, aircraft, state.AircraftTemplate);
      return -1;
    }
    case 6015:
      FreeStandAircraft(NearestAircraft(stand, at));
      return -1;
    case 6016: {
      auto* service = NewTemplate<AirportStandService>(kStructIdAirportStandService);
      if (!service) return -1;
      if (state.ServiceTemplate) CopyStandService(stand, service, state.ServiceTemplate);
      service->Header.Parent = stand;
      if (SetNextUniqueID(service, &stand->Services) != 1) {
        FreeStandService(service);
        return -1;
      }
      AddToLList(service, &stand->Services);
      // Set after the copy, so that the picked point replaces the template's.
      service->Location = at;
      return -1;
    }
    case 6017:
      FreeStandService(Nearest<AirportStandService>(
          stand->Services, [&](const AirportStandService* s) { return PlanDistance(s->Location, at); }));
      return -1;
    default: return -1;
  }
}

}  // namespace

int32_t AirportStandProcessSimpleCommand(InteractiveCommandData* data, AirportStand* stand, int32_t command,
                                         const sPoint* cursor, int32_t testMode) {
  if (!data || !stand) return -1;
  // Preparing needs no cursor and does not recalculate here; applying needs both.
  if (testMode) return Prepare(data, stand, command);
  if (!cursor) return -1;
  const int32_t result = Apply(data, stand, command, *cursor);
  // Runs whatever the result, since -1 may follow a change.
  RecalculateAirportStand(stand);
  return result;
}

int32_t TidyUpAirportStandCommand(InteractiveCommandData* data) {
  if (!data) return 1;
  StandCommandState& state = data->Stand;
  FreeStandBridge(state.BridgeTemplate);
  FreeStandAircraft(state.AircraftTemplate);
  FreeStandService(state.ServiceTemplate);
  FreeStandCentreLine(state.LineTemplate);
  FreeStandStopPoint(state.StopTemplate);
  // Cleared after the frees so that a second tidying, or the next preparation, finds null and does
  // not free the same record twice.
  state.BridgeTemplate = nullptr;
  state.AircraftTemplate = nullptr;
  state.ServiceTemplate = nullptr;
  state.LineTemplate = nullptr;
  state.StopTemplate = nullptr;
  return 1;
}
