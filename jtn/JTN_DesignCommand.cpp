// The junction design commands and the making of a junction in the current
// drawing, with its sizes from the standard and the check of its size
// against the view.
#include "jtn/JTN_DesignCommand.h"

#include <string>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CapacityLink.h"
#include "jtn/JTN_Standards.h"

namespace {

// JunctionExplorer takes these two in place of a sub-command. CreateRoundabout passes the second
// with a null sub-command pointer, because there only the standard that comes back matters.
constexpr int32_t kExplorerCommand = -1;
constexpr int32_t kExplorerPickStandard = -2;
constexpr int32_t kMessageTooSmall = 10782;
constexpr int32_t kMessageTooLarge = 10783;
constexpr int32_t kMessageNotWritten = 10084;
constexpr uint32_t kExclamationBox = 48;

// A null Settings counts as not running in the road design host, so the scale questions below are
// still asked.
bool ForRoadDesignHost() { return Settings && Settings->RunningInLandrix != 0; }

// The pointer is taken by reference and ends up null, so a later test of the same variable shows
// that nothing is left to hand over. A null junction is accepted.
void Drop(CorvaldCadEntity*& junction) {
  if (junction) DropJunction(&junction);
  junction = nullptr;
}

// The standard is looked for in a fixed order: the given one, the default, the user's pick in the
// explorer, then the default once more, so a default that exists only after the explorer has
// closed still counts. With none of these the result is -1 and nothing has been made.
int32_t CreateRoundabout(DrawingSettings* settings, JunctionStandard* standard) {
  if (!standard) standard = GetDefaultJunctionStandard(0);
  if (!standard) JunctionExplorer(CurrentDrawingSettingsPtr(), kExplorerPickStandard, nullptr, &standard, 0, nullptr);
  if (!standard) standard = GetDefaultJunctionStandard(0);
  if (!standard) return -1;
  // The junction is made from the pool's copy, not from the caller's standard, so the Standard
  // pointer and the use count set below both belong to the pool's record.
  JunctionStandard* pooled =
      CopyJunctionStandardToPool(settings, settings ? settings->JunctionStandardPool : nullptr, standard);
  CorvaldCadEntity* junction = nullptr;
  int32_t result = CreateJunctionInDrawing(pooled, true, &junction, kJunctionKindRoundabout);
  // A refused scale question returns 0 with the junction still in the out pointer, so it has to be
  // dropped here.
  if (junction && result != 1) {
    Drop(junction);
    return result;
  }
  if (!junction) return result;
  // AsJunction gives a record here: CreateJunctionInDrawing returns 1 only after its own
  // AsJunction call on the same pointer has succeeded.
  Junction* made = AsJunction(junction);
  // The pool standard counts one more user; dropping the junction again
  // does not give the count back.
  made->Standard = pooled;
  if (pooled) ++pooled->UseCount;
  if (ShowAddJunctionDialog(nullptr, junction) == 1) {
    ValidateCorvaldCadEntityLayers(junction);
    result = StartInteractiveCommandInHost(settings, junction, 5004);
    // From here the junction is the host command's, unless there is no host.
    if (result == kStatusNotAvailable) Drop(junction);
  } else {
    Drop(junction);
  }
  // junction is tested before made. Drop clears junction but leaves made pointing at the dropped
  // record, so turning the two tests round would read it.
  if (junction && made->Standard) {
    const std::u16string name = sCharPtr(made->Standard->Name);
    const char16_t* keys[] = {u"ORV.STANDARD", u"ORV.OBJTYPE"};
    const char16_t* values[] = {name.c_str(), u"Roundabout"};
    LogDesktopAnalyticsWayPoint(u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE", keys, values, 2);
  }
  return result;
}

}  // namespace

// The commands in the first switch need no selection and return before the drawing's selection is
// asked for. The second switch works on the selected junction, which may be null.
int32_t StartJunctionDesignCommand(DrawingSettings* settings, int32_t subCommand, JunctionStandard* standard) {
  switch (subCommand) {
    // The explorer gets the addresses of this function's own parameters, so whatever it writes
    // there does not reach the caller.
    case 5001: return JunctionExplorer(settings, kExplorerCommand, &subCommand, &standard, 0, nullptr);
    case 5007: return ShowRoundaboutReportDialog(CurrentDrawingSettingsPtr(), 0);
    case 5004: return CreateRoundabout(settings, standard);
    default: break;
  }
  int32_t count = 0;
  CorvaldCadEntity* junction = GetCurrentSelectionSetCorvaldCadEntity(kStructIdJunctionRoundabout, &count);
  // Roundabouts are looked for first. When none is selected the second call reuses count, which
  // then belongs to the intersections.
  if (!junction) junction = GetCurrentSelectionSetCorvaldCadEntity(kStructIdJunctionIntersection, &count);
  switch (subCommand) {
    case 5006:
      // A selected junction is edited directly by its type and ID; without one the host's command
      // is started with no junction.
      if (Junction* j = AsJunction(junction)) return EditJunction(nullptr, j->Type, j->HostData.ID, 0, nullptr);
      return StartInteractiveCommandInHost(settings, nullptr, 5006);
    case 5030:
      // A selected intersection is refused with -1. With nothing selected the link is still
      // resynchronised, its result is ignored and the command returns 1.
      if (junction) {
        if (!AsRoundabout(junction)) return -1;
        return ResyncCapacityLink(settings, junction, count);
      }
      ResyncCapacityLink(settings, nullptr, count);
      return 1;
    case 5010: case 5012: case 5013: case 5015: case 5022: case 5024: case 5025: case 5026: case 5027:
    case 5029: case 5031: case 5032: case 5033: case 5034: case 5035: case 5036:
      return StartInteractiveCommandInHost(settings, junction, subCommand);
    default:
      // 5008, 5009, 5011, 5014, 5016-5021, 5023, 5028 and anything unknown.
      MessageBoxById(Settings ? Settings->CadWindow : WindowHandle{}, kMessageNotWritten, 0, kExclamationBox, nullptr,
                     nullptr);
      return 1;
  }
}

int32_t CreateJunctionInDrawing(JunctionStandard* standard, bool checkScale, CorvaldCadEntity** out, int32_t type) {
  CorvaldCadEntity* local = nullptr;
  // made stands for the caller's pointer when there is one, so each assignment below reaches the
  // caller at once. It is cleared before the first return, so a failure never leaves an old
  // junction in it.
  CorvaldCadEntity*& made = out ? *out : local;
  made = nullptr;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // Without a drawing there is nothing to make the junction in.
  if (!settings) return -1;
  // The drawing scale is asked for only while the drawing holds no objects and its PromptScale
  // setting is on. An answer other than 1 goes back to the caller before anything is made.
  if (!ForRoadDesignHost() && settings->PromptScale != 0 && !settings->Objects.Head) {
    const int32_t checked = CheckDrawingScale(nullptr, settings, kStructIdJunctionRoundabout);
    if (checked != 1) return checked;
  }
  // The loop runs at most twice: a second pass always returns at the pass test below, before the
  // size is measured again.
  for (int32_t pass = 0;; pass = 1) {
    if (made) {
      Drop(made);
      UpdateRoundaboutReportDialog(nullptr);
    }
    // Through the function table, like every maker of junctions outside the
    // record code.
    const int32_t result = CallSlot<slot::CreateJunction, int32_t>(0, settings, &made, type, standard);
    if (result != 1) {
      made = nullptr;
      return result;
    }
    // A record may be missing when memory ran out: nothing was made.
    Junction* junction = AsJunction(made);
    if (!junction) {
      made = nullptr;
      return -1;
    }
    // The sizes have to be in place before the check below, which measures a roundabout by its
    // outside radius.
    if (AsRoundabout(junction)) ApplyJunctionStandardDimensions(junction, standard);
    const DrawingSettings* own = junction->HostData.DrawingSettings;
    if (pass != 0 || !checkScale || ForRoadDesignHost() || !own || own->AutoCheckScale == 0) return result;
    double view = 0;
    double pixels = 0, gripSize = 0, twist = 0;
    int32_t planView = 0;
    if (GetHostCadViewDetails(&view, &pixels, &planView, &gripSize, &twist) != 1) view = 0;
    // An intersection has no outside radius, so a nominal 10 m (10000 mm) stands in for its size.
    const double size = AsRoundabout(junction) ? JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset
                                               : 10000.0 * CorvaldCadEntity::_1mm(junction);
    // Five times the size should lie between a hundredth and two thirds of the view. Size 30 gives
    // 150: a view of 600 accepts it (6 to 400), a view of 200 finds it too large (above 133.3) and
    // a view of 20000 too small (below 200).
    const double screen = 5 * size;
    int32_t message = 0;
    if (screen < view / 100)
      message = kMessageTooSmall;
    else if (screen > view * 2 / 3)
      message = kMessageTooLarge;
    else
      return result;
    // Confirmed: the next pass makes the junction again at the drawing's
    // scale as it now stands, without checking again.
    if (ConfirmScale(nullptr, settings, 0, message) != 1) return 0;
  }
}

int32_t ApplyRoundaboutStandardDimensions(CorvaldCadEntity* junction, JunctionStandard* standard) {
  if (!AsRoundabout(junction)) return -1;
  return ApplyJunctionStandardDimensions(junction, standard);
}

int32_t ApplyJunctionStandardDimensions(CorvaldCadEntity* record, JunctionStandard* standard) {
  if (!record) return -1;
  auto* r = static_cast<JunctionRoundabout*>(record);
  const double scale = CorvaldCadEntity::LengthScale(record);
  if (standard) {
    r->Standard = standard;
    const DesignStandard_JunctionIsland& island = standard->Island;
    const void* context = standard;
    if (r->CentreIslandDiameter <= 0)
      GetDesignStandardsPreferredValueDouble(context, &island.CentreIslandDiameter, &r->CentreIslandDiameter, &scale);
    GetDesignStandardsPreferredValueDouble(context, &island.ApronWidth, &r->ApronWidth, &scale);
    // The lane count has to be settled before the loop below, which fills one width per lane. A
    // standard that gives no count leaves a single lane.
    if (r->CirculatoryLanes <= 0 &&
        GetDesignStandardsPreferredValueInt(context, &island.CirculatoryLanes, &r->CirculatoryLanes) != 1)
      r->CirculatoryLanes = 1;
    for (int32_t i = 0; i < r->CirculatoryLanes && i < kCirculatoryLaneWidths; ++i)
      if (r->CirculatoryLaneWidths[i] <= 0)
        GetDesignStandardsPreferredValueDouble(context, &island.CirculatoryLaneWidth[i], &r->CirculatoryLaneWidths[i],
                                               &scale);
  }
  // Only a negative diameter is replaced here, so an island of exactly 0 that the standard did not
  // fill stays 0.
  if (r->CentreIslandDiameter < 0) r->CentreIslandDiameter = 10000000.0 * scale;
  if (r->CirculatoryLanes <= 0) r->CirculatoryLanes = 1;
  return 1;
}
