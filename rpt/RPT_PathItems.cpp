// The path's own items.
#include "rpt/RPT_PathItems.h"

#include "GlobalVariables.h"
#include "Paths.h"
#include "Reports.h"
#include "ShapeOutlines.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Reports.h"
#include "lib_geom.h"
#include "rpt/RPT_ClearanceResults.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlinePlacement.h"
#include "rpt/RPT_PathMaxima.h"
#include "rpt/RPT_ReportPipeline.h"
#include "rpt/RPT_WarningTables.h"

namespace {

namespace k = outline_kind;

// Placement flags of the items.
constexpr int32_t kAtModelChange = 0x80;
// The highlight pass also gives this bit to SetReportAttribDefaults, besides using it as the
// placement flag of the highlight symbol and the tow lines.
constexpr int32_t kAtLastPoint = 0x200;
constexpr int32_t kAtRequestedPoints = 0x2000;
constexpr int32_t kErroredLine = 0x4000;
// Report flags of the path-line and tow-line blocks.
constexpr int32_t kPathLabels = 0x100;
constexpr int32_t kPlainLine = 0x200;
// These two have the same values as the two path-line flags above. Which meaning holds depends on
// the block whose ReportFlags is tested, so a flag must not be carried from one block to the
// other.
constexpr int32_t kTowLinesAtEnd = 0x100;
constexpr int32_t kOverturnGripLines = 0x200;
// Section and point states.
constexpr int32_t kOverturnForward = 0x4;
constexpr int32_t kOverturnSide = 0x8;
// Only flips the sign of the shift in DrawOverturnGripLines; without one of the two bits above it
// draws nothing.
constexpr int32_t kOverturnOtherSide = 0x20;
// The marker kinds of the path maxima, in drawing order.
constexpr int32_t kMaximumKinds[] = {0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};

// Bit 0 of ReportFlags switches a block on; the other bits only say how an enabled block draws.
bool Enabled(const ReportAttribDetails& block) { return block.ReportFlags & 1; }
// CoreObject is untyped, so the cast holds only for a context whose object is a path. Null stays
// null, and the public functions check for it before they get here.
PathHeader* PathIn(const DoFuncData* context) { return static_cast<PathHeader*>(context->CoreObject); }

// Rebuilds the outline of a block of the path's own from the request kinds.
void RebuildOutline(PathHeader* path, ReportAttribDetails& block, std::initializer_list<int32_t> kinds) {
  // Every requested kind goes to the same CachedOutline, so the old outline has to be released
  // before the first request. The nose asks for two kinds this way and keeps both indicators under
  // one block.
  ReleaseShapeOutline(&block.CachedOutline);
  for (int32_t kind : kinds)
    CallService<slot::GetShapeOutLine>(path, nullptr, nullptr, 0, 0, 0, kind, 0, nullptr, nullptr,
                                       &block.CachedOutline);
  // Cleared only after the requests, so that the next RebuildWhenStale keeps this outline.
  block.OutlineDirty = 0;
}

// An outline is kept between draws and built again only when there is none yet or the block has
// been marked dirty.
void RebuildWhenStale(PathHeader* path, ReportAttribDetails& block, int32_t kind) {
  if (!block.CachedOutline || block.OutlineDirty) RebuildOutline(path, block, {kind});
}

// One placement of a block's outline (null: the items that need none).
int32_t Place(DoFuncData* context, ReportAttribDetails& block, ShapeOutlines* model, int32_t placementFlags) {
  // Sets the context fields anew for each pass, so nothing of the pass before leaks in. Attributes
  // still points at the block after the return, which matters to a caller whose block is a local.
  context->Attributes = &block;
  context->Fill = 0;
  context->PlacementFlags = placementFlags;
  context->StepMode = 0;
  context->EnvelopePass = 0;
  return PlaceReportOutlines(context, model);
}

int32_t PlacePathLine(DoFuncData* context, ReportAttribDetails& block) {
  // PathLine is up for this one pass only and comes down whatever the result, so the marker passes
  // that follow are not taken for the line. The line has no outline, hence the null model.
  context->PathLine = 1;
  const int32_t result = Place(context, block, nullptr, 0);
  context->PathLine = 0;
  return result;
}

// The highlight symbol of an interactive drive, alone.
int32_t DrawHighlight(DoFuncData* context, PathHeader* path, int32_t mode) {
  // Mode 2 has a colour of its own, modes 3 and 4 share one, and any other non-zero mode gets the
  // last. Modes 3 and 4 differ by symbol instead: 4 draws the crossed square, 3 the plain one.
  const int32_t colour = mode == 2 ? 0xFF00FF : (mode == 3 || mode == 4) ? 0xFF : 0xFFFF00;
  // The highlight is no block of the path, so a temporary one is filled here and its outline is
  // built for this draw alone.
  ReportAttribDetails block{};
  SetReportAttribDefaults(context->Settings, &block, 1 | kAtLastPoint, 1, 1000, 1000, 1, 1);
  block.Attributes[0].RGB = block.Attributes[1].RGB = colour;
  block.OutlineDirty = 1;
  context->Attributes = &block;
  RebuildOutline(path, block, {mode == 4 ? k::kCrossedSquare : k::kSquare});
  // Lowered around the placement so that the highlight does not count as an item of the path's
  // own, then raised again as DrawItems had set it.
  context->PathItems = 0;
  const int32_t result = Place(context, block, block.CachedOutline, kAtLastPoint);
  context->PathItems = 1;
  context->Attributes = nullptr;  // the block lives for this call only
  ReleaseReportAttribs(&block);
  return result;
}

// Carries one attribute set over to the style form that the warning symbol service takes; fields
// not assigned here keep their initial values.
StyleAttrib StyleFrom(const EntityAttribDetails& attributes) {
  StyleAttrib style{};
  style.Flags = 1;
  style.AttribFlags = attributes.AttribFlags;
  style.RGB = attributes.RGB;
  style.LineType = attributes.LineType;
  style.LineTypeScale = attributes.LineTypeScale;
  style.LineWeightID = attributes.LineWeightID;
  style.LineWeight = attributes.LineWeight;
  style.LayerName = attributes.LayerName;
  return style;
}

// Warning symbols and the 3D clearance results: their answers are not used,
// only an abort they cause.
void DrawWarnings(DoFuncData* context, PathHeader* path) {
  ReportAttribDetails& block = path->Graphics.WarningSymbolAttributes;
  // Only CurrentAttributes is put back at the end. Attributes is left on the warning block, and
  // each later pass sets its own.
  EntityAttribDetails* saved = context->CurrentAttributes;
  context->Attributes = &block;
  context->Fill = 0;
  context->CurrentAttributes = &block.Attributes[0];
  int32_t types = 0, tests = 0;
  const WarningSymbolTypeMap* typeMap = GetPathWarningTypeMap(&types);
  const WarningSymbolTestIDMap* testMap = GetPathWarningTestIDMap(&tests);
  const StyleAttrib style = StyleFrom(block.Attributes[0]);
  CallService<slot::DrawWarningSymbols>(reinterpret_cast<CorvaldCadEntity*>(path), context,
                                        &path->HostData.WarningSymbols, typeMap, testMap, &style, &style, &style);
  // The clearance results are drawn with the path-item mark down, as the highlight is, and the
  // mark goes up again for the items that follow.
  context->PathItems = 0;
  DrawPathClearanceResults(context);
  context->PathItems = 1;
  context->CurrentAttributes = saved;
}

// Looks at the end of the path only: a path without sections is not errored, one with sections but
// no last point is. Otherwise an error bit on the last point or a failed last section decides.
bool IsErrored(const PathHeader* path) {
  const PathSection* current = LastSection(path);
  if (!current) return false;
  const PathPoint* last = LastPoint(path);
  return !last || (last->StatusFlags & kPointErrors) || (current->StatusFlags & kSectionFailed);
}

bool Steerable(const PathHeader* path) {
  return path->SpineVehicle && (path->SpineVehicle->SpineVehicleCapability & 1);
}

// The trace of the secondary steering point of the rearmost unit that has
// one, along each forward section of the range.
int32_t DrawNoseLine(DoFuncData* context, PathHeader* path, int32_t result) {
  // Searches from the last unit forwards and stops at the first hit: with units 0 to 2, of which 0
  // and 1 have such an angle, unit 1 is traced. Without a hit the caller's result goes back
  // unchanged.
  int32_t unit = -1;
  for (int32_t i = UnitCountOf(path) - 1; i >= 0 && unit < 0; --i)
    if (SpineUnitOf(path, i)->MaxVirtualSecondarySteeringAngle != 0) unit = i;
  if (unit < 0) return result;
  const double offset = SpineUnitOf(path, unit)->EFAxleOffset;
  // Attribute set 0 belongs to forward travel, and only forward sections are traced below.
  context->CurrentAttributes = &path->Graphics.NoseAttributes.Attributes[0];
  PathSection* first = context->FirstSection ? context->FirstSection : FirstSection(path);
  // The context may narrow the range: EndSection itself is not traced, and a null one lets the
  // loop run to the last section. A result other than 1 stops it.
  for (PathSection* section = first; section && section != context->EndSection && result == 1;
       section = NextSection(section)) {
    if (section->Direction != 0 || !section->StartPoint) continue;
    // The work line is shared through the context, so points left by an earlier line must go
    // before this section adds its own.
    context->WorkLine.Drop();
    // A section starts at the point its driving started from (the path's
    // first point, or the last of the section before); one not driven yet
    // has no point of its own and no line.
    bool driven = false;
    // The start point is accepted although it may belong to the section before. If a section
    // starts at P5 and drove P6 and P7, the line runs P5, P6, P7; if it drove nothing, only P5 is
    // collected and dropped below.
    for (PathPoint* point = section->StartPoint; point && (point == section->StartPoint || point->Section == section);
         point = NextPoint(point)) {
      // A point may hold fewer units than the vehicle has; the trace ends there rather than index
      // past its unit locations.
      if (unit >= PathPointUnitCount(point)) break;
      driven = driven || point->Section == section;
      const UnitLocation& location = UnitLocationsOf(point)[unit];
      sPoint at{};
      // The traced point lies on the unit's axis, EFAxleOffset ahead of the unit's point along its
      // heading at this step.
      VectorEnd(&location.Point, offset, location.Angle, &at);
      context->WorkLine.Add(&at);
    }
    if (!driven) {
      context->WorkLine.Drop();
      continue;
    }
    result = EmitWorkLine(context, 1, 0);
  }
  return result;
}

int32_t DrawNose(DoFuncData* context, PathHeader* path) {
  ReportAttribDetails& nose = path->Graphics.NoseAttributes;
  // Answers 1 when the nose is not wanted, because any other value would read as a failed pass.
  if (!(context->OutputMask & kOutputPathMarkers) || !Steerable(path) || path->HideNose || !Enabled(nose)) return 1;
  const int32_t forced = context->ForcedOutlineFlags;
  // Forced flags replace the default pair of placement bits and are masked to it: a forced 0x180
  // places with 0x100 alone, while no forced flags place with both.
  const int32_t result = Place(context, nose, nose.CachedOutline, forced ? forced & 0x300 : 0x300);
  // Under an element mask just the nose outline is drawn, without the secondary-steering trace.
  if (result != 1 || context->ElementMask) return result;
  return DrawNoseLine(context, path, result);
}

// The tests run in order of precedence: highlight, bare line, the graphics switch, element mask,
// then the full set. The first two come before the graphics switch and so draw even when it is
// off.
int32_t DrawItems(DoFuncData* context, PathHeader* path, int32_t drawBareLine) {
  PathGraphicDetails& g = path->Graphics;
  const int32_t mask = context->OutputMask;
  context->ZOrderIndex = 0;
  context->ZDepth = 0;
  context->PathItems = 1;
  context->Closed = 0;
  context->OffsetDistance = 0;
  context->OffsetMode = 0;
  RebuildWhenStale(path, g.TowLineAttributes, k::kTowLines);
  // The nose outline is built again on every call, unlike the others, which wait until they are
  // stale.
  g.NoseAttributes.OutlineDirty = 1;
  RebuildOutline(path, g.NoseAttributes, {k::kForwardIndicator, k::kReverseIndicator});

  if (path->HighlightMode) return DrawHighlight(context, path, path->HighlightMode);

  if (drawBareLine) {
    ReportAttribDetails& line = g.PathAttributes;
    // The block is the path's own, so its flags are changed for this pass only and restored before
    // returning. Flags of 0x101 become 0x301 with the plain bit and 0x201 once the label bit is
    // taken out.
    const int32_t saved = line.ReportFlags;
    line.ReportFlags = (saved | kPlainLine) & ~kPathLabels;
    const int32_t result = PlacePathLine(context, line);
    line.ReportFlags = saved;
    return result;
  }
  if (!(g.Flags & 1)) return 1;
  if (context->ElementMask) return DrawNose(context, path);

  int32_t result = 1;
  if (mask & kOutputPathLine) {
    if (Enabled(g.WarningSymbolAttributes)) {
      DrawWarnings(context, path);
      // DrawWarnings returns nothing, so an abort raised inside it has to be read from the
      // context; 0 then ends the whole sequence.
      if (context->Abort) return 0;
    }
    if (Enabled(g.PathMaximumAttributes)) {
      context->Attributes = &g.PathMaximumAttributes;
      context->Fill = 0;
      for (int32_t kind : kMaximumKinds) result = PathMaximumStep(result, context, kind);
      if (result != 1) return result;
    }
    if (Enabled(g.PathAttributes)) {
      result = PlacePathLine(context, g.PathAttributes);
      if (result != 1) return result;
    }
  }

  // An errored path gets the errored line in place of tow and grip lines, but goes on to the
  // markers and the nose below.
  if (IsErrored(path)) {
    if ((mask & kOutputPathLine) && Enabled(g.ErroredPathAttributes)) {
      // Marks the pass as the errored line, with the path-item mark down meanwhile. Both are set
      // back before the result is tested, so an early return leaves neither changed.
      context->ErroredItem = 1;
      context->PathItems = 0;
      result = Place(context, g.ErroredPathAttributes, nullptr, kErroredLine);
      context->ErroredItem = 0;
      context->PathItems = 1;
      if (result != 1) return result;
    }
  } else {
    if (!(mask & kOutputPathMarkers)) return 1;
    ReportAttribDetails& tow = g.TowLineAttributes;
    if (Settings && Settings->TowLineSwitch && !path->HideTowLine && Steerable(path) && Enabled(tow)) {
      // Tow lines at the last point are the default: with neither flag or only 0x100 they are
      // drawn alone, with only 0x200 the grip lines replace them, and with 0x300 both are drawn.
      if ((tow.ReportFlags & kTowLinesAtEnd) || !(tow.ReportFlags & kOverturnGripLines)) {
        RebuildWhenStale(path, tow, k::kTowLines);
        result = Place(context, tow, tow.CachedOutline, kAtLastPoint);
        if (result != 1) return result;
      }
      if (tow.ReportFlags & kOverturnGripLines) {
        result = DrawOverturnGripLines(context);
        if (result != 1) return result;
      }
    }
  }

  // Needed again here because the errored branch arrives without having tested the marker bit.
  if (!(mask & kOutputPathMarkers)) return 1;
  const HostInterfaceData& host = path->HostData;
  // Section markers are left out while the host draws fast or drags; model markers and the nose
  // are still drawn then.
  if (Enabled(g.SectionMarkerAttributes) && !host.FastDrawing && !host.IsDragging) {
    RebuildWhenStale(path, g.SectionMarkerAttributes, k::kCross);
    result = Place(context, g.SectionMarkerAttributes, g.SectionMarkerAttributes.CachedOutline, kAtRequestedPoints);
    if (result != 1) return result;
  }
  if (Enabled(g.ModelMarkerAttributes)) {
    RebuildWhenStale(path, g.ModelMarkerAttributes, k::kOctagon);
    result = Place(context, g.ModelMarkerAttributes, g.ModelMarkerAttributes.CachedOutline, kAtModelChange);
    if (result != 1) return result;
  }
  return DrawNose(context, path);
}

// A grip line from a point along an angle for the vehicle's length, and the
// same line moved sideways by the overturn distance when there is one.
int32_t GripLine(DoFuncData* context, const sPoint& from, double angle, double length, double shift) {
  // A positive shift moves the second line to the right of the angle, a negative one to the left.
  // From (0,0) at angle 0 with length 10 and shift 2, the lines run (0,0) to (10,0) and (0,-2) to
  // (10,-2).
  sPoint to{};
  VectorEnd(&from, length, angle, &to);
  int32_t result = EmitLineSegment(context, &from, &to);
  if (result != 1 || shift == 0) return result;
  sPoint a{}, b{};
  VectorEnd(&from, shift, angle - kPi / 2, &a);
  VectorEnd(&to, shift, angle - kPi / 2, &b);
  return EmitLineSegment(context, &a, &b);
}

}  // namespace

int32_t ProcessPathItems(DoFuncData* context, int32_t drawBareLine) {
  if (!context || !context->CoreObject) return -1;
  SubReport_Header* saved = context->SubReport;
  context->SubReport = nullptr;
  int32_t result = 1;
  // With neither output bit set nothing is drawn and the answer stays 1.
  if (context->OutputMask & (kOutputPathLine | kOutputPathMarkers))
    result = DrawItems(context, PathIn(context), drawBareLine);
  // What is drawn next (the reports) is no item of the path's own: a plot or
  // proxy sink would drop it as one.
  context->PathItems = 0;
  context->SubReport = saved;
  return result;
}

int32_t DrawOverturnGripLines(DoFuncData* context) {
  if (!context || !context->CoreObject) return -1;
  PathHeader* path = PathIn(context);
  ReportAttribDetails& tow = path->Graphics.TowLineAttributes;
  // Without a vehicle the length is 0 and each line shrinks to its grip point.
  const double length = path->SpineVehicle ? path->SpineVehicle->OverallLength : 0.0;
  int32_t result = 1;
  for (PathSection* section = FirstSection(path); section && result == 1; section = NextSection(section)) {
    if ((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone) break;
    // Direction 1 takes the second attribute set, any other direction the first.
    context->CurrentAttributes = &tow.Attributes[section->Direction == 1 ? 1 : 0];
    const int32_t flags = section->RequestedDriveFlags;
    if (flags & kOverturnSide) {
      // The side and forward cases take opposite signs. Without the other-side flag a side
      // overturn of 3 shifts by 3, to the right, and a forward overturn of 3 by -3, to the left;
      // the flag swaps both.
      const double shift = (flags & kOverturnOtherSide) ? -section->RequestedSideOverturnInDU
                                                        : section->RequestedSideOverturnInDU;
      result = GripLine(context, section->RequestedSideOverturnGripPoint,
                        section->RequestedSideOverturnGripLineAngle, length, shift);
    }
    // Both bits may be set on one section; the forward lines then follow the side lines, provided
    // those answered 1.
    if (result == 1 && (flags & kOverturnForward)) {
      const double shift = (flags & kOverturnOtherSide) ? section->RequestedForwardOverturnInDU
                                                        : -section->RequestedForwardOverturnInDU;
      result = GripLine(context, section->RequestedForwardOverturnGripPoint,
                        section->RequestedForwardOverturnGripLineAngle, length, shift);
    }
  }
  return result;
}

int32_t CountEnabledReportItems(PathHeader* path) {
  if (!path) return 0;
  int32_t count = 0;
  const PathGraphicDetails& g = path->Graphics;
  // This switch covers only the path's own blocks; the reports below are counted even when it is
  // off.
  if (g.Flags & 1)
    for (const ReportAttribDetails* block : {&g.PathAttributes, &g.ErroredPathAttributes, &g.TowLineAttributes,
                                             &g.SectionMarkerAttributes, &g.ModelMarkerAttributes, &g.NoseAttributes})
      count += Enabled(*block) ? 1 : 0;
  for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report;
       report = static_cast<MainReport*>(report->Header.Next)) {
    if (!(report->Flags & 1)) continue;
    for (auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head); sub;
         sub = static_cast<SubReport_Header*>(sub->Header.Next)) {
      if (!(sub->Flags & 1)) continue;
      const int32_t kind = sub->Header.StructID;
      // Only the two outline kinds depend on a shape group the vehicle must have; sub-reports of
      // other kinds are counted without that test.
      if ((kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci) &&
          !VehicleHasShapeGroup(path, sub->ShapeGroupTypeID))
        continue;
      count += Enabled(sub->DiscreteOutlineAttributes) ? 1 : 0;
      count += Enabled(sub->SpacedOutlineAttributes) ? 1 : 0;
      // A sub-report with envelopes can add four more to its discrete and spaced blocks, six in
      // all.
      if (const SubReportEnvelopes* e = EnvelopesOf(sub))
        for (const ReportAttribDetails* block : {&e->LociAttributes, &e->EnvelopeAttributes,
                                                 &e->EnvelopeOffset1Attributes, &e->EnvelopeOffset2Attributes})
          count += Enabled(*block) ? 1 : 0;
    }
  }
  return count;
}
