// A roundabout's grip list and the dispatch of a moved grip.
#include "jtn/JTN_Grips.h"

#include <cmath>

#include "Grips.h"
#include "JunctionAccessors.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_OuterKerb.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "platform/services.h"

namespace {

constexpr int32_t kSlipLaneKinds[] = {
    kGripSlipLaneTaperLength,     kGripSlipLaneGapLength,       kGripSlipLaneFlareStart,
    kGripSlipLaneFlareLength,     kGripSlipLaneDeceleration,    kGripSlipLaneAcceleration,
    kGripSlipLaneIslandWidth,     kGripSlipLaneMaxIslandWidth,  kGripSlipLaneInnerKerbOffset,
    kGripSlipLaneOuterKerbOffset, kGripSlipLaneInnerLaneWidth,  kGripSlipLaneOuterLaneWidth,
};
// ArcadyFlags: the next calculation sends the roundabout, or does not.
constexpr int32_t kLinkSendForced = 0x8000000;
constexpr int32_t kLinkSendSuppressed = 0x10000000;
// The junction's Flags: changed by a grip.
constexpr int32_t kJunctionGripChanged = 0x2000000;
// RecalculationState: the arm geometry is current.
constexpr int32_t kArmGeometryCurrent = 0x1;

const char16_t* GripName(int32_t kind) {
  switch (kind < 0 ? -kind : kind) {
    case 950: return u"SlipLaneTaperLength";
    case 951: return u"SlipLaneGapLength";
    case 952: return u"SlipLaneFlareStartPosition";
    case 953: return u"SlipLaneFlareLength";
    case 954: return u"SlipLaneDecelerationLength";
    case 955: return u"SlipLaneAccelerationLength";
    case 956: return u"SlipLaneIslandWidth";
    case 957: return u"SlipLaneMaxIslandWidth";
    case 958: return u"SlipLaneInnerCurbOffset";
    case 959: return u"SlipLaneOuterCurbOffset";
    case 960: return u"SlipLaneInnerLaneWidth";
    case 961: return u"SlipLaneOuterLaneWidth";
    case 900: return u"OuterCurbOffset";
    case 901: return u"OuterCurbTaperOffset";
    case 902: return u"OuterCurbTaperLength";
    case 350: return u"SignageMove";
    case 351: return u"SignageRotate";
    case 500: return u"TurnArrowLength";
    case 501: return u"TurnArrowWidth";
    case 502: return u"TurnArrowPosition";
    default: return u"None";
  }
}

void SlipLaneGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list) {
  for (const int32_t side : {kSlipLaneEntrySide, kSlipLaneExitSide}) {
    for (const int32_t kind : kSlipLaneKinds) {
      sPoint point{};
      if (!IsSlipLaneGripShown(junction, arm, side, kind) || !GetSlipLaneGripPoint(junction, arm, side, kind, &point))
        continue;
      NewDwgEntityGrip(list, junction, kind, slot, &point, SlipLaneGripTip(kind, side), nullptr);
    }
  }
}

// The kerb grips of each usable side: the offset grip, and the taper grips
// where the side's offset differs from the junction's by more than 25 mm
// (a taper of no height has nothing to drag).
void OuterKerbGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list) {
  struct Kind {
    int32_t kind;
    int32_t tip;
    bool (*point)(Junction*, JunctionArm*, int32_t, sPoint*);
  };
  constexpr Kind kKinds[] = {{kGripOuterKerbOffset, 11612, GetOuterKerbOffsetGripPoint},
                             {kGripOuterKerbTaperOffset, 11613, GetOuterKerbTaperOffsetGripPoint},
                             {kGripOuterKerbTaperLength, 11614, GetOuterKerbTaperLengthGripPoint}};
  for (const int32_t side : {kSlipLaneEntrySide, kSlipLaneExitSide}) {
    const JunctionArmSideValues& values = side == kSlipLaneEntrySide ? arm->Entry : arm->Exit;
    const bool taper = std::fabs(values.CurbOffset - junction->CurbOffset) > 25.0 * CorvaldCadEntity::_1mm(junction);
    for (const Kind& k : kKinds) {
      sPoint point{};
      if ((k.kind != kGripOuterKerbOffset && !taper) || !k.point(junction, arm, side, &point)) continue;
      NewDwgEntityGrip(list, junction, k.kind, slot, &point, k.tip, nullptr);
    }
  }
}

}  // namespace

int32_t CreateJunctionGripsIfRoundabout(CorvaldCadEntity* record, DwgEntityGripList* list, int32_t) {
  JunctionRoundabout* junction = AsRoundabout(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  if (!list) {
    list = &junction->HostData.GripList;
    ReleaseDwgEntityGripList(list);
  }
  for (int32_t slot = 0; slot < kJunctionMaxArms; ++slot) {
    JunctionArm* arm = junction->ArmTable[slot].Arm;
    if (!arm) break;
    SlipLaneGrips(junction, arm, slot, list);
    OuterKerbGrips(junction, arm, slot, list);
    AddTurnArrowGrips(junction, arm, slot, list);
  }
  AddSignLocationGrips(junction, list);
  return 1;
}

int32_t ProcessJunctionGripEvent(CorvaldCadEntity* record, DwgEntityGrip* grip, const sPoint* point) {
  if (!record || !grip) return -1;
  if (!record->HostData.IsDragging) {
    const bool alt = platform::CurrentServices().AltKeyDown();
    const bool control = platform::CurrentServices().ControlKeyDown();
    const char16_t* keys[] = {u"ORV.GRIPTYPE", u"ORV.MENUKEYDOWN", u"ORV.CONTROLKEYDOWN", u"ORV.GRIPNAME",
                              u"ORV.OBJECTTYPE"};
    const char16_t* values[] = {u"GripMove", alt ? u"true" : u"false", control ? u"true" : u"false",
                                GripName(grip->Type), u"Roundabout"};
    LogDesktopAnalyticsWayPoint(u"ORV.GRIP", u"ORV.GRIP_STATE", keys, values, 5);
  }
  JunctionRoundabout* junction = AsRoundabout(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  int32_t result = -1;
  if (grip->Type >= kGripSlipLaneTaperLength && grip->Type <= kGripSlipLaneOuterLaneWidth) {
    JunctionArm* arm = grip->Number >= 0 && grip->Number < kJunctionMaxArms ? junction->ArmTable[grip->Number].Arm
                                                                             : nullptr;
    sPoint dragged = point ? *point : sPoint{0, 0, 0};
    if (arm && ProcessSlipLaneGrip(junction, arm, grip->Type, &grip->Point, &dragged) == 1) {
      junction->RecalculationState &= ~kArmGeometryCurrent;
      result = 1;
    }
  }
  if (grip->Type >= kGripOuterKerbOffset && grip->Type <= kGripOuterKerbTaperLength) {
    JunctionArm* arm = grip->Number >= 0 && grip->Number < kJunctionMaxArms ? junction->ArmTable[grip->Number].Arm
                                                                             : nullptr;
    sPoint dragged = point ? *point : sPoint{0, 0, 0};
    if (arm && point && ProcessOuterKerbGrip(junction, arm, grip->Type, &dragged) == 1) {
      junction->RecalculationState &= ~kArmGeometryCurrent;
      result = 1;
    }
  }
  if (grip->Type == kGripSignMove || grip->Type == kGripSignRotate) {
    junction->ArcadyFlags |= kLinkSendSuppressed;
    result = point ? MoveJunctionSignGrip(junction, grip, point) : -1;
  }
  if (grip->Type >= kGripTurnArrowLength && grip->Type <= kGripTurnArrowPosition)
    result = ProcessTurnArrowGrip(junction, grip->Number, grip->Type, point);
  if (result != 1) return result;
  if (!(junction->ArcadyFlags & kLinkSendSuppressed)) junction->ArcadyFlags |= kLinkSendForced;
  junction->Flags |= kJunctionGripChanged;
  RecalculateJunction(junction, 0);
  return 1;
}
