// The junction's marking lines drawn and checked.
#include "jtn/JTN_LinageOutput.h"

#include <numbers>

#include "CADAlignmentControl.h"
#include "DoFuncData.h"
#include "GlobalVariables.h"
#include "DrawingSettings.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

// Takes the marking lines already stored on a junction and draws them, tests their values against
// the standard, or hands their polylines to the host. Each of the three jobs walks
// junction->Linage.Lines from its head; drawing and output then go through the Polylines of the
// line. In the drawing calls 1 means carry on and 0 means aborted, so a 0 ends the walk over the
// lines as well. An arm with either flag of this mask counts as hidden for drawing and checking.
constexpr int32_t kArmHidden = kArmBeingFreed | kArmExcluded;

// The junction's own switch comes first, then a second one: the junction-wide flag for a negative
// SubEntityID, otherwise the arm's flag. An arm line without an arm is not shown. The line itself
// is not tested for null.
bool LineShown(const Linage* line, const Junction* junction) {
  if (!junction || !(line->Flags & kLinageVisible) || !(junction->Flags2 & kJunctionMarkingsShown)) return false;
  if (line->SubEntityID < 0) return (junction->Flags2 & kJunctionWideMarkingsShown) != 0;
  const JunctionArm* arm = line->Arm;
  return arm && !(arm->Flags & kArmHidden) && (arm->Flags2 & kArmMarkingsShown);
}

// Hatches the polyline (leaving out the hole after it) with the element's
// angle and spacing; 0 when aborted.
int32_t DrawHatch(DoFuncData* context, Junction* junction, const LinagePolyline* piece, const LinagePolyline* hole,
                  const StyleAttrib* element) {
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, junction, piece->HatchStyle, 0, &attributes);
  // HatchAngle is in thousandths of a degree and HatchOffsetAngle in radians, so 45000 becomes pi
  // / 4 before the piece's own turn is added.
  const double angle = modAngle(element->HatchAngle * std::numbers::pi / 180000.0 + piece->HatchOffsetAngle);
  const double spacing = element->HatchSpacing * CorvaldCadEntity::LengthScale(junction);
  sPLine hatch;
  HatchsPLine(&hatch, &piece->PLine, hole ? &hole->PLine : nullptr, angle, spacing);
  // An empty hatch counts as drawn; a 0 here would stop the whole junction as if the user had
  // aborted.
  const int32_t status = sPLine::IsEmpty(&hatch) ? 1 : DrawHatchsPLine(context, &hatch, piece->HatchShadeFactor);
  DropsPLineVertexList(&hatch);
  context->CurrentAttributes = previous;
  return context->Abort ? 0 : (status == 0 ? 0 : 1);
}

}  // namespace

int32_t DrawLinageLine(Linage* line, DoFuncData* context) {
  if (!line || !context) return 1;
  if (context->Abort) return 0;
  Junction* junction = AsJunction(line->Junction);
  if (!LineShown(line, junction)) return 1;
  const int32_t element = GetLinageDisplayElement(line);
  if (!IsJunctionElementVisible(junction, element)) return 1;
  const bool dragged = IsJunctionBeingDragged(junction);
  const int32_t fill = context->Fill;
  // Fill stays off for the whole line and is set back after the loop, so a return added between
  // the two would leave it off.
  context->Fill = 0;
  int32_t status = 1;
  const LinagePolyline* skip = nullptr;  // a hole already left out of its hatch
  for (void* p = line->Polylines.Head; p && status == 1; p = HeaderOf(p)->Next) {
    const auto* piece = static_cast<const LinagePolyline*>(p);
    if ((piece->Flags & kLinagePieceHidden) || piece == skip) continue;
    status = DrawElementPolyline(context, junction, line->Arm, element, 0, &piece->PLine);
    // Hatching needs a closed outline and a positive HatchStyle, and is left out during a drag.
    // When the outline's status is not 1, this continue still ends the loop, because the for
    // condition tests status.
    if (status != 1 || dragged || !(piece->Flags & kLinagePieceHatched) || piece->HatchStyle <= 0 ||
        !sPLine::IsClosed(&piece->PLine))
      continue;
    const StyleAttrib* hatchElement = IsJunctionElementVisible(junction, piece->HatchStyle);
    if (!hatchElement) continue;
    const auto* next = static_cast<const LinagePolyline*>(HeaderOf(piece)->Next);
    // A hole belongs to the hatched piece directly before it, so the order of the list matters:
    // with another piece in between, the hole would not be cut out.
    const LinagePolyline* hole = next && (next->Flags & kLinagePieceHole) ? next : nullptr;
    status = DrawHatch(context, junction, piece, hole, hatchElement);
    skip = hole;
  }
  context->Fill = fill;
  return status;
}

int32_t DrawLinage(Junction* junction, DoFuncData* context) {
  if (!AsRoundabout(junction) || !context || !(junction->Flags2 & kJunctionMarkingsShown)) return 1;
  if (!IsJunctionBeingDragged(junction)) {
    // The context's settings win over the junction's own. With neither, nothing is drawn, whereas
    // OutputJunctionLinage takes missing settings as solution 0.
    const DrawingSettings* settings = context->Settings ? context->Settings : junction->HostData.DrawingSettings;
    if (!settings || settings->LinageSolution != 0) return 1;
  }
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next)
    if (DrawLinageLine(static_cast<Linage*>(item), context) == 0) return 0;
  return 1;
}

bool CheckLinageAgainstStandard(Linage* line, DesignCheckContext* context) {
  if (!line || !context || !line->Standard) return false;
  Junction* junction = AsJunction(line->Junction);
  if (!junction) return false;
  const JunctionArm* arm = line->Arm;
  // Same tests as LineShown, less the line's visible flag and the junction's markings flag, which
  // CheckJunctionLinage tests before it calls. A new reason to hide a line belongs in both places.
  if (line->SubEntityID >= 0) {
    if (!arm || (arm->Flags & kArmHidden) || !(arm->Flags2 & kArmMarkingsShown)) return false;
  } else if (!(junction->Flags2 & kJunctionWideMarkingsShown)) {
    return false;
  }
  const DesignStandard_Linage* entry = line->Standard;
  SetCheckLocation(context, arm ? &arm->IntersectPoint : &junction->Location, nullptr);
  char16_t name[512] = {};
  GetLinageDisplayName(line, name, 512);
  SetCheckItem(context, name, -1, -1);
  // Lengths compare in drawing units; angles in degrees and the percentage
  // against the stored thousandths, shown back in degrees and percent.
  const double degrees = 180.0 / std::numbers::pi;
  const double thousandths = 1000.0;
  CheckValueRange(context, kTestMarkingLateralOffset, 0, 0, line->LateralOffset, &entry->LateralOffset, nullptr,
                  nullptr);
  CheckValueRange(context, kTestMarkingLongitudinalOffset, 0, 0, line->LongitudinalOffset,
                  &entry->LongitudinalOffset, nullptr, nullptr);
  SetCheckUnitsLabel(context, u"\u00b0");
  CheckValueRange(context, kTestMarkingAngularOffset, 0, 0, line->AngularOffset * degrees, &entry->AngularOffset,
                  &kCheckFactorThousandths, &thousandths);
  CheckValueRange(context, kTestMarkingTangentialOffset, 0, 0, line->TangentialOffset * degrees,
                  &entry->TangentialOffset, &kCheckFactorThousandths, &thousandths);
  SetCheckUnitsLabel(context, u"%");
  CheckValueRange(context, kTestMarkingPercent, 0, 0, line->Percent, &entry->Percent, &kCheckFactorThousandths,
                  &thousandths);
  // One label serves every check that follows it, which is why the lengths are tested before the
  // degree sign is set. Clearing it keeps the percent sign off later checks.
  SetCheckUnitsLabel(context, nullptr);
  return true;
}

int32_t CheckJunctionLinage(Junction* junction, DesignCheckContext* context) {
  if (!junction) return 1;
  const char16_t* name = sCharPtr(junction->HostData.Title);
  if (junction->Flags2 & kJunctionMarkingsShown) {
    if (IsLinageSolutionSupported(junction) != 1)
      AddWarningSymbol(&junction->Warnings, 3, kTestUnsupportedMarkingSolution, 0, 0, name, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &junction->Location, nullptr, &junction->HostData, nullptr);
    for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
      auto* line = static_cast<Linage*>(item);
      // CheckLinageAgainstStandard reaches the junction through this pointer and would pass over
      // the line without it.
      if (!line->Junction) line->Junction = junction;
      if (line->Flags & kLinageVisible) CheckLinageAgainstStandard(line, context);
    }
  }
  // Runs even when the junction's markings are switched off. It goes by the line's own flag, so a
  // mandatory line that has it set is not reported even if its arm's markings are off.
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    if (!line->Standard || !(line->Standard->Flags & kLinageEntryMandatory) || (line->Flags & kLinageVisible)) continue;
    if (line->Arm && (line->Arm->Flags & kArmHidden)) continue;
    char16_t label[512] = {};
    GetLinageDisplayName(line, label, 512);
    const sPoint* at = line->Junction ? (line->Arm ? &line->Arm->IntersectPoint : &junction->Location) : nullptr;
    AddWarningSymbol(&junction->Warnings, 0, kTestMandatoryMarking, 0, 0, label, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, at, nullptr, &junction->HostData, nullptr);
  }
  return 1;
}

int32_t OutputJunctionLinage(Junction* junction, int32_t control, void* progress) {
  if (!IsActiveJunction(junction, true) || !IsRoundaboutWithinRoundel(junction)) return -1;
  if (!(junction->Flags2 & kJunctionMarkingsShown) || IsJunctionBeingDragged(junction) || !::Settings ||
      ::Settings->HostProductCode != 1)
    return 1;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  const int32_t solution = settings ? settings->LinageSolution : 0;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    int32_t armNumber = 0;
    if (line->SubEntityID >= 0) {
      if (!line->Arm || !(line->Arm->Flags2 & kArmMarkingsShown)) continue;
      // Arms count from 1 in the record: ArmIndex 0 gives 1, which leaves 0 for junction-wide
      // lines.
      armNumber = line->Arm->ArmIndex + 1;
    }
    GetLinageDisplayElement(line);
    int32_t number = 0;
    for (void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next) {
      auto* piece = static_cast<LinagePolyline*>(p);
      if (sPLine::IsEmpty(&piece->PLine) || (piece->Flags & kLinagePieceHidden)) continue;
      CADAlignmentControl record{};
      // Asked piece by piece because the SegmentCode goes into the answer; a piece without data is
      // passed over and takes no number.
      if (GetLinageSolutionData(line, solution, record.LineDesignParameters, kCADAlignmentControlTextChars,
                                piece->SegmentCode) != 1)
        continue;
      record.LineDesignParameters[kCADAlignmentControlTextChars - 1] = u'\0';
      record.Kind = kControlPolyline;
      record.Line = &piece->PLine;
      record.UniqueID = line->Type;
      record.SubPartID = line->SubType;
      // Counts the pieces handed out on this line, not those in its list: with the second of three
      // hidden, the first and third get 0 and 1.
      record.SubPartCount = number++;
      record.UserData = armNumber;
      record.LineDesignFlags = (piece->Flags & kLinagePieceSide) ? 1 : 0;
      // On any other answer the piece keeps the handle it had from an earlier output.
      if (MaintainControlledSubEntity(junction, control, progress, &record) == 1) {
        // The host's text is copied at most to the handle's size and always
        // ends there.
        size_t n = 0;
        for (; n + 1 < kLinageHostHandleChars && n < kCADAlignmentControlTextChars && record.LineDesignXData[n]; ++n)
          piece->HostHandle[n] = record.LineDesignXData[n];
        piece->HostHandle[n] = u'\0';
      }
    }
  }
  return 1;
}
