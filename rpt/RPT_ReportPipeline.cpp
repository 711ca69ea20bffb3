// The draw dispatcher of a driving path and the drawing of one sub-report.
#include "rpt/RPT_ReportPipeline.h"

#include <algorithm>
#include <vector>

#include "GlobalVariables.h"
#include "Paths.h"
#include "Reports.h"
#include "ShapeOutlines.h"
#include "Slots.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlinePlacement.h"
#include "rpt/RPT_PathItems.h"
#include "rpt/RPT_ServiceReport.h"
#include "rpt/RPT_Whiskers.h"

namespace {

// Draws the reports of a driving path. ProcessReports fills the context from the path and picks
// the route: grips, the outline value service, or DrawReports, which chooses between the jig's
// report, the drag's system sub-reports and the path's own reports. The report routes lead to
// ProcessSubReport, which resolves the vehicle's shape groups, ranks the sub-report among its
// sisters and runs the passes of its kind. A pass names its attribute block in the context, builds
// or reuses the outline cached there and has it placed along the path. The stages share the
// context, so temporary changes are put back. A status of 1 lets the next stage run, and 0 reports
// an abort.
constexpr char kSource[] = "..\\rpt\\RPT_ReportPipeline";

constexpr int32_t kGroupBody = -2;
constexpr int32_t kGroupElevation = -4;
constexpr int32_t kGroupDetailedBody = -13;
// Placement bits below this mask only choose outline groups.
constexpr int32_t kDiscretePlacements = 0xFF80;
// Both placement values lie inside kDiscretePlacements, bits 7 to 15 of the same word whose lower
// bits are the outline flags below.
constexpr int32_t kPlaceAtFirstPoint = 0x100;
constexpr int32_t kPlaceAtOffsets = 0x8000;
// Outline flags of a sub-report.
constexpr int32_t kOutlineSteering = 0x1;
constexpr int32_t kOutlineWheels = 0x2;
constexpr int32_t kOutlineSteeringMarks = 0x10;
constexpr int32_t kOutlinePlain = 0x20;
constexpr int32_t kOutlineWithReference = 0x40;
constexpr int32_t kSpacedInterpolated = 0x10;
constexpr int32_t kSpacedByVehicleLength = 0x40;
// Profile display flags.
constexpr int32_t kProfileDimensions = 0x1;
constexpr int32_t kProfileFrame = 0x2;
constexpr int32_t kProfilePlan = 0x4;
// Steering graph data flag: the graph follows the discrete offsets.
constexpr int32_t kGraphAtOffsets = 0x20000;
// Envelope flags that change what the outline is built from.
constexpr int32_t kEnvelopeCriticalPoints = 0x4;
constexpr int32_t kEnvelopeInnerTracks = 0x8;
// The outline flag the pipeline forces while a path is in a jig or dragged
// with its own report pair.
constexpr int32_t kForcedAtFirstPoint = 256;

int16_t KindOf(const SubReport_Header* subReport) { return subReport->Header.StructID; }
bool Enabled(const ReportAttribDetails& block) { return block.ReportFlags & 1; }
bool Enabled(const SubReport_Header* subReport) { return subReport && (subReport->Flags & 1); }
bool IsOutlineKind(int32_t kind) {
  return kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci;
}
SubReport_Header* NextSubReport(SubReport_Header* subReport) {
  return static_cast<SubReport_Header*>(subReport->Header.Next);
}
PathHeader* PathIn(const DoFuncData* context) { return static_cast<PathHeader*>(context->CoreObject); }

// Every attribute block of a sub-report.
template <typename Visit>
void ForEachBlock(SubReport_Header* subReport, Visit visit) {
  visit(subReport->DiscreteOutlineAttributes);
  visit(subReport->SpacedOutlineAttributes);
  if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) {
    visit(envelopes->LociAttributes);
    visit(envelopes->EnvelopeAttributes);
    visit(envelopes->EnvelopeOffset1Attributes);
    visit(envelopes->EnvelopeOffset2Attributes);
  }
}

// The cached outlines stay where they are; the dirty mark makes BuildSubReportOutline release and
// rebuild them when their block is next used.
void MarkAllDirty(SubReport_Header* subReport) {
  ForEachBlock(subReport, [](ReportAttribDetails& block) { block.OutlineDirty = 1; });
}

// ---------------------------------------------------------------------------
// The vehicle's shape groups as the outline tables see them

// Every shape group of the path's vehicle, units from the last to the first;
// a unit that repeats the unit behind it is skipped (its groups are the
// same).
template <typename Visit>
void ForEachShapeGroupFromRear(PathHeader* path, Visit visit) {
  if (!path || !path->SpineVehicle || !path->VehicleData) return;
  LibraryFileDetails* library = path->VehicleData;
  ValidateObjectMap(library);
  const int32_t units = UnitCountOf(path);
  for (int32_t i = units - 1; i >= 0; --i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    // Only the rearmost unit of a run is visited: with UnitOMIDs 5, 8, 8 the loop takes index 2,
    // skips 1 and takes 0.
    if (i + 1 < units && SpineUnitOf(path, i + 1)->UnitOMID == unit->UnitOMID) continue;
    ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, const_cast<SpineUnit*>(unit));
    if (!unitEntry) continue;
    for (ObjectMapEntry* entry = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); entry;
         entry = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, entry))
      if (const auto* group = MappedRecordAs<const ShapeGroup>(library, entry, kStructIdShapeGroup))
        visit(i, entry, *group);
  }
}

// The entries are compared position by position, map entries included, so an unchanged id whose
// map entry has moved counts as a difference and the stored pointer is renewed.
bool SameOutlines(const SubReportOutlineSet& a, const SubReportOutlineSet& b) {
  const int32_t n = OutlineCount(a);
  if (OutlineCount(b) != n) return false;
  for (int32_t i = 0; i < n; ++i)
    if (a.OMID[i] != b.OMID[i] || a.UnitIndex[i] != b.UnitIndex[i] || a.MapEntry[i] != b.MapEntry[i]) return false;
  return true;
}

bool Contains(const SubReportOutlineSet& set, int32_t omid) {
  const int32_t n = OutlineCount(set);
  return std::find(set.OMID, set.OMID + n, omid) != set.OMID + n;
}

// Resolves the outline tables of a sub-report against the path's vehicle:
// by the ids they hold, or, without ids, by the sub-report's group (bodies
// with their detailed bodies, the two sets then completed from each other
// unit by unit). Only ids the vehicle has are kept. False when the plain
// table ends up empty.
bool ResolveOutlineTables(PathHeader* path, SubReport_Header* subReport, SubReportOutlines* outlines) {
  if (outlines->Plain.OMID[0] == kOutlineIdNone) return false;  // asks for no outline at all
  // Nothing can be looked up without a vehicle, so the table is left as it is and judged by its
  // count.
  if (!path || !path->SpineVehicle || !path->VehicleData) return OutlineCount(outlines->Plain) > 0;
  const bool withIds = outlines->Plain.OMID[0] != 0 || outlines->Detailed.OMID[0] != 0;
  const int32_t group = subReport->ShapeGroupTypeID;
  SubReportOutlines fresh{};  // AppendOutline keeps each set within its capacity
  ForEachShapeGroupFromRear(path, [&](int32_t unit, ObjectMapEntry* entry, const ShapeGroup& shapeGroup) {
    const int32_t omid = entry->General.ID;
    const int32_t kind = shapeGroup.General.TypeID;
    if (withIds) {
      // The new sets take the order in which the vehicle is visited, not that of the stored ids,
      // and an id held by both tables goes into both.
      if (Contains(outlines->Plain, omid)) AppendOutline(fresh.Plain, omid, unit, entry);
      if (Contains(outlines->Detailed, omid)) AppendOutline(fresh.Detailed, omid, unit, entry);
    } else if (kind == group) {
      AppendOutline(fresh.Plain, omid, unit, entry);
    } else if (group == kGroupBody && kind == kGroupDetailedBody) {
      AppendOutline(fresh.Detailed, omid, unit, entry);
    }
  });
  // Completion needs entries in both sets; with ids given, or with one set empty, the tables stay
  // as gathered.
  if (!withIds && OutlineCount(fresh.Plain) > 0 && OutlineCount(fresh.Detailed) > 0)
    CompleteOutlinesPerUnit(&fresh, UnitCountOf(path));
  const bool changed = !SameOutlines(outlines->Plain, fresh.Plain) || !SameOutlines(outlines->Detailed, fresh.Detailed);
  // Once stored, the ids found by group lead the next call with these tables down the withIds
  // route.
  if (changed) *outlines = fresh;
  // Outlines built from the former entries are out of date, so the blocks are marked for
  // rebuilding; an empty plain table marks them as well.
  if (changed || OutlineCount(fresh.Plain) == 0) MarkAllDirty(subReport);
  return OutlineCount(fresh.Plain) > 0;
}

// ---------------------------------------------------------------------------
// Building the outline model of a block

ObjectMapEntry** TableOf(SubReportOutlineSet& set) { return OutlineCount(set) > 0 ? set.MapEntry : nullptr; }

// One outline in the making: Model is the address of the block's cached pointer and is passed to
// successive builds, so several kinds gather in one outline. Status starts at 1 and keeps the last
// other answer; a failed build does not stop the ones after it.
struct OutlineRequest {
  DoFuncData* Context;
  PathHeader* Path;
  SubReport_Header* SubReport;
  ShapeOutlines** Model;
  int32_t Status = 1;

  void Build(int32_t kind, int32_t calcOnly, ObjectMapEntry** table, const char16_t* text = nullptr,
             int32_t unitsFlag = 0, int32_t dimensionHeight = 0, int32_t detailsHeight = 0) {
    const int32_t status = CallService<slot::GetShapeOutLine>(Path, SubReport, nullptr, unitsFlag, dimensionHeight,
                                                              detailsHeight, kind, calcOnly, table, text, Model);
    if (status != 1) Status = status;
  }
};

// Chooses the outline kinds to build from the sub-report's kind, its shape group, the view and the
// pass. With `calculation` set the outline serves an envelope, loci or, for the profile, the
// vehicle itself; otherwise it is the drawn outline with its additions. The context's Attributes
// must already name the pass's block, because the text case depends on it.
void BuildByKind(OutlineRequest& r, int32_t flags, int32_t calculation) {
  namespace k = outline_kind;
  DoFuncData* context = r.Context;
  PathHeader* path = r.Path;
  SubReport_Header* subReport = r.SubReport;
  const int32_t kind = KindOf(subReport);
  const int32_t group = subReport->ShapeGroupTypeID;
  const bool vertical = path->VerticalClearance != 0;
  const bool steerable = path->SpineVehicle && (path->SpineVehicle->SpineVehicleCapability & 1);
  const int32_t wheels = context->AlternateOutline == 0 && !context->Dragging ? k::kWheels : k::kTyreRectangles;
  const SubReportEnvelopes* envelopes = EnvelopesOf(subReport);
  ObjectMapEntry** table = nullptr;
  if (SubReportOutlines* outlines = OutlinesOf(subReport)) {
    ObjectMapEntry** plain = TableOf(outlines->Plain);
    ObjectMapEntry** detailed = TableOf(outlines->Detailed);
    // The detailed outlines win when there are some, but a calculation or kOutlinePlain falls back
    // to the plain ones if they exist.
    table = detailed ? detailed : plain;
    if (plain && (calculation || (flags & kOutlinePlain))) table = plain;
  }
  auto extras = [&](int32_t withTable) {
    ObjectMapEntry** t = withTable ? table : nullptr;
    if (flags & kOutlineWheels) r.Build(wheels, 0, t);
    if ((flags & kOutlineSteering) && steerable) {
      r.Build(k::kForwardIndicator, 0, nullptr);
      r.Build(k::kReverseIndicator, 0, nullptr);
    }
    if (flags & kOutlineSteeringMarks) r.Build(k::kSteeringMarks, 0, t);
  };
  switch (kind) {
    case kSubReportOutlineWithLoci:
    case kSubReportOutlineWithoutLoci: {
      if (vertical) {
        // With a vertical clearance the path is shown from the side: just the elevation group is
        // built, and below, without it, just the other groups.
        if (group != kGroupElevation) break;
        r.Build(k::kSideElevation, calculation, table);
        if (!calculation && (flags & kOutlineWheels)) r.Build(k::kSideRunningGear, 0, nullptr);
        break;
      }
      if (group == kGroupElevation) break;
      if (calculation) {
        const bool critical =
            kind == kSubReportOutlineWithLoci && envelopes && (envelopes->EnvelopeFlags & kEnvelopeCriticalPoints);
        r.Build(critical ? k::kCriticalPoints : k::kShapes, calculation, table);
        break;
      }
      r.Build(k::kShapes, 0, table);
      // Wheels, indicators and steering marks go with the body group alone, so outlines of the
      // other groups do not repeat them.
      if (group == kGroupBody) extras(1);
      break;
    }
    case kSubReportChassis:
      if (vertical) {
        // For loci and envelopes the side running gear is traced, not drawn.
        r.Build(k::kSideRunningGear, calculation, nullptr);
      } else if (calculation) {
        const bool inner = envelopes && (envelopes->EnvelopeFlags & kEnvelopeInnerTracks);
        r.Build(inner ? k::kTyreTracksInner : k::kTyreTracks, 0, nullptr);
      } else {
        r.Build(k::kChassis, 0, nullptr);
        extras(0);
      }
      break;
    case kSubReportSymbols:
      if (!calculation) {
        r.Build(k::kForwardMarker, 0, nullptr);
        r.Build(k::kReverseMarker, 0, nullptr);
      }
      break;
    case kSubReportText:
      if (!calculation) {
        auto* text = static_cast<SubReport_Text*>(subReport);
        // The block in the context tells the two text passes apart; a missing label becomes an
        // empty text.
        if (context->Attributes == &subReport->DiscreteOutlineAttributes)
          r.Build(k::kNameLabel, 0, nullptr, text->DiscreteOutlineLabel ? sCharText(text->DiscreteOutlineLabel) : u"");
        else
          r.Build(k::kIdentityLabel, 0, nullptr, text->SpacedOutlineLabel ? sCharText(text->SpacedOutlineLabel) : u"");
      }
      break;
    case kSubReportProfile: {
      auto* profile = static_cast<SubReport_Profile*>(subReport);
      if (calculation) {
        // The profile's calculation pass builds the vehicle itself, in plan for the body group and
        // from the side otherwise. The later pass adds the dimensions and the frame.
        if (group == kGroupBody) {
          r.Build(k::kShapes, 0, table);
          r.Build(wheels, 0, table);
        } else {
          r.Build(k::kSideRunningGear, 0, table);
          r.Build(k::kSideElevation, 0, table);
          r.Build(k::kVehicleLine, 0, table);
        }
        break;
      }
      // Forced profiles get dimensions whatever their display flag says, with units flag 0
      // (library units) instead of 1 (reporting units).
      if (context->ForceSubReport || (profile->DisplayFlags & kProfileDimensions))
        r.Build(k::kProfileDimensions, 0, table, nullptr, context->ForceSubReport ? 0 : 1,
                profile->DimentionTextHeight, profile->DetailsTextHeight);
      // Built after the dimensions, because the frame is sized by the model's extents at that
      // moment.
      if (profile->DisplayFlags & kProfileFrame)
        r.Build(k::kProfileFrame, 0, table, nullptr, 0, profile->DimentionTextHeight, profile->DetailsTextHeight);
      break;
    }
    case kSubReportOrigin:
      if (!calculation) r.Build(k::kHitchArrows, 0, nullptr);
      break;
    case kSubReportSafetyBox:
      if (!calculation) r.Build(k::kSafetyBox, 0, nullptr);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The passes of one sub-report

// One drawing pass: the context set up for the placement, the block's
// outline built (or reused), then placed.
struct PassSetup {
  // The passes fill this structure by position. The integers after the block would still compile
  // in another order, so moving a field means changing those calls too.
  ReportAttribDetails* Block;
  int32_t OutlineFlags;
  int32_t Calculation;
  int32_t PlacementFlags;
  int32_t StepMode;
  int32_t EnvelopePass;
};

int32_t PlaceAgain(DoFuncData* context) {
  return PlaceReportOutlines(context, context->Attributes ? context->Attributes->CachedOutline : nullptr);
}

int32_t RunPass(DoFuncData* context, SubReport_Header* subReport, const PassSetup& pass,
                ShapeOutlineExtents* extents = nullptr, bool place = true) {
  // The block has to be in the context before the build, which takes its cached outline from
  // there; the placement then reads the same block.
  context->Attributes = pass.Block;
  context->PlacementFlags = pass.PlacementFlags;
  context->StepMode = pass.StepMode;
  context->EnvelopePass = pass.EnvelopePass;
  BuildSubReportOutline(context, extents, subReport, pass.OutlineFlags, pass.Calculation);
  // Without placement the pass still builds the outline, so that its extents are gathered, and
  // answers 1.
  return place ? PlaceAgain(context) : 1;
}

double SpacedStep(const PathHeader* path, const SubReport_Header* subReport) {
  const double nominal = subReport->SpacedOutlineNominalDistance;
  // By vehicle length the distance is in thousandths: 500 with a length of 12000 gives a step of
  // 6000, and without a vehicle the step is 0. Otherwise the distance is multiplied by the path's
  // scale.
  if (subReport->SpacedOutlineFlags & kSpacedByVehicleLength)
    return nominal * (path->SpineVehicle ? path->SpineVehicle->OverallLength : 0.0) / 1000.0;
  return nominal * PathScale(path);
}

int32_t SpacedPass(DoFuncData* context, SubReport_Header* subReport) {
  // The spacing goes into the context ahead of the pass, and the discrete offsets are cleared so
  // that the placement sees none.
  context->StepSpacing = SpacedStep(PathIn(context), subReport);
  context->DiscreteOffsets = nullptr;
  const int32_t stepMode = (subReport->SpacedOutlineFlags & kSpacedInterpolated) ? 2 : 1;
  return RunPass(context, subReport,
                 {&subReport->SpacedOutlineAttributes, subReport->SpacedOutlineFlags, 0, 0, stepMode, 0});
}

SubReportDiscreteOffset* OffsetsOf(SubReport_Header* subReport) {
  return static_cast<SubReportDiscreteOffset*>(subReport->DiscreteOffsets.Head);
}

int32_t DiscretePass(DoFuncData* context, ShapeOutlineExtents* extents, SubReport_Header* subReport,
                     SubReport_Header* reference) {
  const int32_t forced = context->ForcedOutlineFlags;
  // Forced flags replace the placement only; the outline is still built with the sub-report's own
  // flags.
  const int32_t flags = forced ? forced : subReport->DiscreteOutlineFlags;
  // At least one bit of the placement mask is needed to place: 0x3 only builds the outline, 0x103
  // also places it at the first point.
  const bool place = flags & kDiscretePlacements;
  context->DiscreteOffsets = place && (flags & kPlaceAtOffsets) ? OffsetsOf(subReport) : nullptr;
  int32_t result = RunPass(context, subReport,
                           {&subReport->DiscreteOutlineAttributes, subReport->DiscreteOutlineFlags, 0, flags, 0, 0},
                           extents, place);
  // With kOutlineWithReference the same outline is placed a second time where the reference puts
  // its own, using the reference's placement flags and offsets. This is left out when the
  // placement is forced, and for the reference itself, which would repeat its own places.
  if (result == 1 && !forced && reference && reference != subReport &&
      Enabled(reference->DiscreteOutlineAttributes) && (subReport->DiscreteOutlineFlags & kOutlineWithReference)) {
    const int32_t referenceFlags = reference->DiscreteOutlineFlags & kDiscretePlacements;
    context->PlacementFlags = referenceFlags;
    context->DiscreteOffsets = (referenceFlags & kPlaceAtOffsets) ? OffsetsOf(reference) : nullptr;
    result = PlaceAgain(context);
  }
  context->DiscreteOffsets = nullptr;
  return result;
}

int32_t EnvelopePass(DoFuncData* context, SubReport_Header* subReport, SubReportEnvelopes* envelopes) {
  context->EnvelopeFlags = envelopes->EnvelopeFlags;
  // One pass serves the envelope and both offset envelopes: these switches tell which are wanted,
  // and the outline is cached in the envelope's own block even when only an offset is on.
  context->EnvelopeOn = Enabled(envelopes->EnvelopeAttributes);
  context->EnvelopeOffset1On = Enabled(envelopes->EnvelopeOffset1Attributes);
  context->EnvelopeOffset2On = Enabled(envelopes->EnvelopeOffset2Attributes);
  context->EnvelopeSubReport = subReport;
  const int32_t result = RunPass(context, subReport, {&envelopes->EnvelopeAttributes, 0, 1, 0, 0, 1});
  // Reset at once, whatever the answer, so the loci and outline passes that follow are not taken
  // for an envelope.
  context->EnvelopePass = 0;
  context->EnvelopeOn = context->EnvelopeOffset1On = context->EnvelopeOffset2On = 0;
  context->EnvelopeSubReport = nullptr;
  return result;
}

int32_t LociPass(DoFuncData* context, SubReport_Header* subReport, SubReportEnvelopes* envelopes) {
  // The loci flags travel in the same context field as the envelope's, so they have to be set
  // again for this pass.
  context->EnvelopeFlags = envelopes->LociFlags;
  return RunPass(context, subReport, {&envelopes->LociAttributes, 0, 1, 0, 0, 0});
}

int32_t SteeringGraphPass(DoFuncData* context, SubReport_Header* graph, SubReport_Header* reference) {
  auto* steering = static_cast<SubReport_SteeringGraph*>(graph);
  context->DiscreteOffsets = nullptr;
  const int32_t savedFlags = graph->DiscreteOutlineFlags;
  // A graph that follows offsets takes its own list first, then that of an enabled reference; with
  // neither it runs without offsets.
  if (steering->GraphDataFlags & kGraphAtOffsets) {
    if (OffsetsOf(graph)) {
      context->DiscreteOffsets = OffsetsOf(graph);
      graph->DiscreteOutlineFlags |= kOutlineWithReference;
    } else if (reference && reference != graph && Enabled(reference->DiscreteOutlineAttributes)) {
      context->DiscreteOffsets = OffsetsOf(reference);
    }
  }
  const int32_t result = RunPass(
      context, graph, {&graph->SpacedOutlineAttributes, graph->SpacedOutlineFlags, 0, kForcedAtFirstPoint, 0, 0});
  graph->DiscreteOutlineFlags = savedFlags;
  context->DiscreteOffsets = nullptr;
  return result;
}

// The vehicle goes into the discrete block and the dimensions and frame into the spaced block,
// both placed at the first point. ForceSubReport skips the first pass and leaves just the second.
int32_t ProfilePass(DoFuncData* context, SubReport_Header* profile) {
  context->DiscreteOffsets = nullptr;
  if (!context->ForceSubReport)  // its answer is not used; an abort ends the next placement
    RunPass(context, profile,
            {&profile->DiscreteOutlineAttributes, profile->DiscreteOutlineFlags, 1, kPlaceAtFirstPoint, 0, 0});
  return RunPass(context, profile,
                 {&profile->SpacedOutlineAttributes, profile->SpacedOutlineFlags, 0, kPlaceAtFirstPoint, 0, 0});
}

// The ordinary passes: envelopes, loci, spaced outlines (early for proxies and
// other hosts), discrete outlines, spaced outlines (late).
int32_t OutlinePasses(DoFuncData* context, ShapeOutlineExtents* extents, SubReport_Header* subReport,
                      SubReport_Header* reference) {
  const int32_t mask = context->OutputMask;
  const int32_t kind = KindOf(subReport);
  // Forced flags shut out envelopes, loci and spaced outlines, and let the discrete pass run even
  // when its block is disabled.
  const bool forced = context->ForcedOutlineFlags != 0;
  SubReportEnvelopes* envelopes =
      kind == kSubReportOutlineWithLoci || kind == kSubReportChassis ? EnvelopesOf(subReport) : nullptr;
  int32_t result = 1;
  if ((mask & kOutputEnvelopes) && !forced && envelopes &&
      (Enabled(envelopes->EnvelopeAttributes) || Enabled(envelopes->EnvelopeOffset1Attributes) ||
       Enabled(envelopes->EnvelopeOffset2Attributes)))
    result = EnvelopePass(context, subReport, envelopes);
  if (result == 1 && (mask & kOutputLoci) && !forced && envelopes && Enabled(envelopes->LociAttributes))
    result = LociPass(context, subReport, envelopes);
  const bool spaced = (mask & kOutputSpaced) && !forced && Enabled(subReport->SpacedOutlineAttributes);
  const bool spacedEarly = context->ProxyDraw || (Settings && Settings->HostProductCode != 0);
  if (result == 1 && spaced && spacedEarly) result = SpacedPass(context, subReport);
  if (result == 1 && (mask & kOutputDiscrete) && (forced || Enabled(subReport->DiscreteOutlineAttributes)))
    result = DiscretePass(context, extents, subReport, reference);
  if (result == 1 && spaced && !spacedEarly) result = SpacedPass(context, subReport);
  return result;
}

// The object attributes of the vehicle that a service report shows, each with
// its unit.
void MatchServiceAttributes(PathHeader* path, const SubReport_ServiceReport* service, ServiceReportMatches& out) {
  if (!path || !path->SpineVehicle || !path->VehicleData) return;
  LibraryFileDetails* library = path->VehicleData;
  ValidateObjectMap(library);
  // Units run from first to last and repeated units are not skipped, unlike in
  // ForEachShapeGroupFromRear, so a shared attribute appears once per unit with that unit's index.
  for (int32_t i = 0; i < UnitCountOf(path); ++i) {
    ObjectMapEntry* entry = GetSpineUnitsOMEntry(library, SpineUnitOf(path, i));
    const Unit* unit = MappedRecordAs<const Unit>(library, entry, kStructIdUnit);
    if (!unit) continue;
    for (void* record = unit->Attributes.Head; record; record = HeaderOf(record)->Next) {
      const auto* attribute = static_cast<const ObjectAttrib*>(record);
      if (ServiceAttributeSelected(service->ObjectAttribTypeID, attribute->Data.ObjectAttribTypeID))
        out.Matches.push_back({attribute, i});
    }
  }
}

// ---------------------------------------------------------------------------
// The system sub-reports drawn while a path is dragged

enum SystemRowKind { kRowPathItems, kRowReference, kRowEntry, kRowServiceReports, kRowForcedProfile };

// One switchable step of a drag: Bit, tested in the flag word Word, turns it on. Entry is used by
// the kRowEntry and kRowForcedProfile rows; the other kinds find what they draw by themselves.
struct SystemRow {
  int32_t Word;  // 0 F, 1 G
  int32_t Bit;
  SystemRowKind Kind;
  InternalSubReport Entry;
};

constexpr int32_t kF = 0, kG = 1;
constexpr int32_t kDragProfileOnly = 0x4000;

// In drawing order; the last row also applies with kDragProfileOnly.
constexpr SystemRow kSystemRows[] = {
    {kG, 0x1, kRowPathItems, kInternalSubReportCount},
    {kF, 0x1, kRowReference, kInternalOutline2},
    {kF, 0x2, kRowEntry, kInternalOutline11},
    {kF, 0x4, kRowEntry, kInternalChassis},
    {kF, 0x8, kRowEntry, kInternalSymbols},
    {kF, 0x10, kRowEntry, kInternalOutline5},
    {kF, 0x20, kRowEntry, kInternalOutline6},
    {kF, 0x40, kRowEntry, kInternalOutline7},
    {kF, 0x80, kRowEntry, kInternalOutline8},
    {kF, 0x100, kRowEntry, kInternalOutline9},
    {kF, 0x200, kRowEntry, kInternalOutline12},
    {kF, 0x400, kRowEntry, kInternalOutline21},
    {kF, 0x800, kRowEntry, kInternalOutline22},
    {kF, 0x1000, kRowEntry, kInternalOutline23},
    {kF, 0x2000, kRowEntry, kInternalText},
    {kG, 0x4, kRowEntry, kInternalOrigin},
    {kF, 0x10000, kRowEntry, kInternalSafetyBox},
    {kF, 0x20000, kRowServiceReports, kInternalSubReportCount},
    {kG, 0x2, kRowForcedProfile, kInternalProfile},
};

// One entry drawn with the drag's temporary changes, restored afterwards.
int32_t DrawDragEntry(DoFuncData* context, PathHeader* path, SubReport_Header* reference, SubReport_Header* entry,
                      const int32_t flags[2], bool referenceRow) {
  if (!entry) return 1;
  const int32_t savedDiscrete = entry->DiscreteOutlineFlags;
  SubReportEnvelopes* envelopes = EnvelopesOf(entry);
  const ReportAttribDetails savedOffsetBlock = envelopes ? envelopes->EnvelopeOffset1Attributes : ReportAttribDetails{};
  const int32_t savedOffset = envelopes ? envelopes->EnvelopeOffset1 : 0;
  if (referenceRow) {
    // The chassis row uses the same bit, so the reference leaves its wheels out when the chassis
    // is drawn as well.
    if (flags[kF] & 0x4) entry->DiscreteOutlineFlags &= ~kOutlineWheels;
    // Plain outlines are the rule during a drag; DetailedDrag lifts the flag so that detailed ones
    // can be used.
    if (context->DetailedDrag) entry->DiscreteOutlineFlags &= ~kOutlinePlain;
    else entry->DiscreteOutlineFlags |= kOutlinePlain;
  }
  const int32_t clearance = Settings ? Settings->ActiveSystemSettings.ClearanceDistance : 0;
  // While dragging, the reference and the chassis get the clearance distance as their first offset
  // envelope, switched on for this draw even if it is normally off.
  const bool widen = envelopes && (referenceRow || KindOf(entry) == kSubReportChassis) && path->HostData.IsDragging &&
                     clearance > 0;
  if (widen) {
    envelopes->EnvelopeOffset1Attributes.ReportFlags |= 1;
    envelopes->EnvelopeOffset1 = clearance;
  }
  // Settings must exist here; DrawSystemSubReports, the caller, returns early without it. The 1
  // for drawAll lets an entry through although its enabled flag is off.
  const int32_t result = ProcessSubReport(context, nullptr, 1, &Settings->InternalReport, reference, entry);
  entry->DiscreteOutlineFlags = savedDiscrete;
  if (envelopes) {
    // The cached outline may have been rebuilt meanwhile: keep the block's
    // own outline and dirty state, restore its settings.
    envelopes->EnvelopeOffset1Attributes.ReportFlags = savedOffsetBlock.ReportFlags;
    envelopes->EnvelopeOffset1 = savedOffset;
  }
  return result;
}

int32_t DrawSystemSubReports(DoFuncData* context, PathHeader* path) {
  if (!Settings) return 1;
  SubReport_Header* const* pointers = Settings->InternalSubReports;
  SubReport_Header* reference = pointers[path->VerticalClearance ? kInternalOutline4 : kInternalOutline2];
  MainReport* internal = &Settings->InternalReport;
  if (path->ActiveSubReport) return ProcessSubReport(context, nullptr, 1, internal, reference, path->ActiveSubReport);

  int32_t flags[2] = {path->DragReportFlags[0], path->DragReportFlags[1]};
  const int32_t savedForced = context->ForcedOutlineFlags;
  // Flags carried by the path win over the system settings and place the outlines at the first
  // point unless another placement is already forced. With both words 0 the settings decide and
  // nothing is forced here.
  if (flags[0] || flags[1]) {
    if (context->ForcedOutlineFlags == 0) context->ForcedOutlineFlags = kForcedAtFirstPoint;
  } else {
    flags[0] = Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags;
    flags[1] = Settings->ActiveSystemSettings.DriveShowReportBOutlinesFlags;
  }
  const bool profileOnly = flags[kF] & kDragProfileOnly;
  int32_t result = 1;
  if (profileOnly) {
    auto* profile = static_cast<SubReport_Profile*>(pointers[kInternalProfile]);
    if (profile) {
      const int32_t savedDisplay = profile->DisplayFlags;
      result = ProcessSubReport(context, nullptr, 1, internal, reference, profile);
      profile->DisplayFlags = savedDisplay;
    }
  }
  const size_t rows = std::size(kSystemRows);
  // With kDragProfileOnly the loop starts at index 18 of the 19 rows, the forced profile, which
  // still needs its own bit in word G.
  for (size_t i = profileOnly ? rows - 1 : 0; i < rows && result == 1; ++i) {
    const SystemRow& row = kSystemRows[i];
    if (!(flags[row.Word] & row.Bit)) continue;
    switch (row.Kind) {
      case kRowPathItems:
        result = ProcessPathItems(context, 0);
        break;
      case kRowReference:
        result = DrawDragEntry(context, path, reference, reference, flags, true);
        break;
      case kRowEntry:
        result = DrawDragEntry(context, path, reference, pointers[row.Entry], flags, false);
        break;
      case kRowServiceReports:
        for (auto* s = static_cast<SubReport_Header*>(internal->SubReports.Head); s && result == 1; s = NextSubReport(s))
          if (KindOf(s) == kSubReportServiceReport) result = ProcessSubReport(context, nullptr, 1, internal, reference, s);
        break;
      case kRowForcedProfile: {
        // Forcing shows the profile even when it is disabled, with dimensions but without its
        // vehicle pass; the former value is put back afterwards.
        const int32_t savedForce = context->ForceSubReport;
        context->ForceSubReport = 1;
        result = ProcessSubReport(context, nullptr, 1, internal, reference, pointers[row.Entry]);
        context->ForceSubReport = savedForce;
        break;
      }
    }
  }
  context->ForcedOutlineFlags = savedForced;
  return result;
}

// Called after a main report and again at the end of the draw; emptying the list leaves the
// repeated call nothing to release twice.
void ReleaseTempRecords(DoFuncData* context) {
  if (context->TempRecords.Head) ReleaseListMemory(context->TempRecords.Head, nullptr, kSource, __LINE__);
  context->TempRecords = LinkedList();
}

// Step 5 of a draw: the range of sections drawn. False when a path in
// fast-drawing mode no longer holds its remembered section.
bool SetSectionRange(DoFuncData* context, PathHeader* path) {
  const bool fast = path->HostData.FastDrawing != 0;
  context->FirstSection = FirstSection(path);
  context->EndSection = nullptr;
  context->HasForwardSections = context->HasReverseSections = 0;
  context->StepCount = 0;
  if (fast) {
    // The first fast draw remembers the first section; leaving fast drawing forgets it, so the
    // next fast draw starts over.
    if (!path->FastDrawSection) path->FastDrawSection = FirstSection(path);
  } else {
    path->FastDrawSection = nullptr;
  }
  bool met = false;
  for (PathSection* section = FirstSection(path); section; section = NextSection(section)) {
    // On reaching the remembered section the counts start again, so earlier sections do not
    // contribute. The range is that section and the next, with EndSection lying just past it and
    // null meaning the path's end: of A, B, C, D with B remembered, B and C are drawn.
    if (fast && section == path->FastDrawSection) {
      met = true;
      context->FirstSection = section;
      PathSection* next = NextSection(section);
      context->EndSection = next ? NextSection(next) : nullptr;
      context->HasForwardSections = context->HasReverseSections = 0;
      context->StepCount = 0;
    }
    if (met && section == context->EndSection) break;
    if (section->Direction == 0) context->HasForwardSections = 1;
    if (section->Direction == 1) context->HasReverseSections = 1;
    // A section counts one more than its steps, and 3 are added at the end: sections of 10 and 20
    // steps give 11 + 21 + 3 = 35.
    context->StepCount += section->TotalSteps + 1;
  }
  context->StepCount += 3;
  return !fast || met || !FirstSection(path);
}

int32_t DrawReports(DoFuncData* context, PathHeader* path) {
  HostInterfaceData& host = path->HostData;
  if (!SetSectionRange(context, path)) return 1;
  if (!host.InJig) path->ReportsSuppressed = 0;
  // In a jig only the active report is drawn, placed at the first point and with its enabled flag
  // ignored.
  if (host.InJig && path->ActiveMainReport) {
    const int32_t savedForced = context->ForcedOutlineFlags;
    context->ForcedOutlineFlags = kForcedAtFirstPoint;
    const int32_t result = ProcessMainReport(context, 1, path->ActiveMainReport, path->ActiveSubReport);
    context->ForcedOutlineFlags = savedForced;
    return result;
  }
  if (host.IsDragging || context->SystemReportsOnly || context->ElementMask) {
    int32_t result = 1;
    // Suppressed reports and highlight mode skip the system sub-reports, but the whiskers of a
    // drag and the path items below are still drawn.
    if (!path->ReportsSuppressed && !path->HighlightMode) result = DrawSystemSubReports(context, path);
    if (result != 1) return result;
    if (host.IsDragging) {
      result = DrawWhiskers(context);
      if (result != 1) return result;
    }
    return ProcessPathItems(context, 0);
  }
  // Path items come before the reports and are told with 1 when no report item is enabled.
  // Suppression stops only the reports after them.
  int32_t result = ProcessPathItems(context, CountEnabledReportItems(path) == 0 ? 1 : 0);
  if (path->ReportsSuppressed) return result;
  for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report && result == 1;
       report = static_cast<MainReport*>(report->Header.Next))
    result = ProcessMainReport(context, 0, report, nullptr);
  return result;
}

}  // namespace

int32_t ProcessReports(DoFuncData* context) {
  if (!context || !context->CoreObject) return -1;
  PathHeader* path = PathIn(context);
  HostInterfaceData& host = path->HostData;
  context->Object = path;
  context->ParentEntity = host.WrapperEntity;
  context->PathInEdit = path->InEdit;
  context->Dragging = host.IsDragging;
  context->Settings = host.DrawingSettings;
  // With current grips in a jig the grips are the whole draw, and no report is reached.
  if (host.InJig && host.GripsCurrent) {
    context->CurrentAttributes = nullptr;
    return CallService<slot::DrawCorvaldCadEntityGrips>(context, reinterpret_cast<CorvaldCadEntity*>(path));
  }
  if (Settings && Settings->OutlineValueHook && path->OutlineValueCode != 0 &&
      path->OutlineValueCode != kOutlineValueReentry && host.FastDrawing) {
    const int16_t code = path->OutlineValueCode;
    // The code is replaced while the service runs, so a draw of the same path from inside it fails
    // the test above and goes on to the ordinary route. The path's own code is put back
    // afterwards.
    path->OutlineValueCode = kOutlineValueReentry;
    const int32_t result = CallService<slot::DrawPathBasedOnOutlineValue>(context, path);
    path->OutlineValueCode = code;
    return result;
  }
  if (context->UseGlobalOutputMask) {
    context->OutputMask = Settings ? Settings->ReportOutputMask : 0;
    if (context->OutputMask == 0) return 1;
  } else {
    context->OutputMask = kOutputAll;
  }
  const int32_t result = DrawReports(context, path);
  ReleaseTempRecords(context);
  ReleaseReportMemory(context);
  return result;
}

int32_t ProcessMainReport(DoFuncData* context, int32_t drawAll, MainReport* report, SubReport_Header* single) {
  if (!context || !report) return -1;
  if (!(context->OutputMask & kOutputReports)) return 1;
  int32_t result = 1;
  if (drawAll || (report->Flags & 1)) {
    PathHeader* path = PathIn(context);
    const int32_t referenceGroup = path && path->VerticalClearance ? kGroupElevation : kGroupBody;
    SubReport_Header* reference = nullptr;
    // The reference is the first outline with loci in the group that fits the view. It is found
    // even when disabled, and it may be null; the passes that use it check for both.
    for (auto* s = static_cast<SubReport_Header*>(report->SubReports.Head); s && !reference; s = NextSubReport(s))
      if (KindOf(s) == kSubReportOutlineWithLoci && s->ShapeGroupTypeID == referenceGroup) reference = s;
    // A single sub-report is passed on with drawAll 1, which skips the enabled check; the loop
    // passes 0 and keeps it.
    if (single) {
      result = ProcessSubReport(context, nullptr, 1, report, reference, single);
    } else {
      for (auto* s = static_cast<SubReport_Header*>(report->SubReports.Head); s && result == 1; s = NextSubReport(s))
        result = ProcessSubReport(context, nullptr, 0, report, reference, s);
    }
  }
  ReleaseTempRecords(context);
  return result;
}

int32_t ProcessSubReport(DoFuncData* context, ShapeOutlineExtents* extents, int32_t drawAll, MainReport* mainReport,
                         SubReport_Header* reference, SubReport_Header* subReport) {
  if (!context) return -1;
  // The 0 ends the callers' loops, which go on only after a 1.
  if (context->Abort) return 0;
  if (!subReport || !(context->OutputMask & kOutputReports)) return 1;
  if (!drawAll && (!Enabled(subReport) || (mainReport && !(mainReport->Flags & 1)))) return 1;
  PathHeader* path = PathIn(context);
  if (!path) return -1;
  const int32_t kind = KindOf(subReport);

  // Prepare by kind.
  switch (kind) {
    case kSubReportChassis:
      MarkAllDirty(subReport);
      break;
    case kSubReportSymbols:
    case kSubReportText:
    case kSubReportOrigin:
      subReport->DiscreteOutlineAttributes.OutlineDirty = 1;
      subReport->SpacedOutlineAttributes.OutlineDirty = 1;
      break;
    case kSubReportOutlineWithLoci:
      if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport); Enabled(envelopes->LociAttributes))
        envelopes->LociAttributes.OutlineDirty = 1;
      break;
    case kSubReportProfile:
      // The group has to be set before the outline tables are resolved below, since that step and
      // the build both choose by it.
      subReport->ShapeGroupTypeID =
          (static_cast<SubReport_Profile*>(subReport)->DisplayFlags & kProfilePlan) ? kGroupBody : kGroupElevation;
      break;
    default:
      break;
  }

  // The vehicle's shape groups the sub-report shows.
  if (IsOutlineKind(kind) || kind == kSubReportProfile) {
    const bool any = ResolveOutlineTables(path, subReport, OutlinesOf(subReport));
    // A profile, or an outline with loci seen from the side, goes on without shape groups; other
    // outlines have nothing to show and stop as a success.
    const bool drawnEmpty =
        kind == kSubReportProfile || (kind == kSubReportOutlineWithLoci && path->VerticalClearance);
    if (!any && !drawnEmpty) return 1;
  }

  // Its place among its sisters.
  context->MainReport = mainReport;
  context->SubReport = subReport;
  // Counts the enabled sisters that rank above this one. For a chassis (-600) beside a text (-200)
  // and a profile (-300) it is 2, for the text 0.
  context->ZOrderIndex = 0;
  if (mainReport) {
    const int32_t key = GetSubReportZOrderKey(subReport);
    int32_t order = -1;
    for (auto* other = static_cast<SubReport_Header*>(mainReport->SubReports.Head); other;
         other = NextSubReport(other)) {
      if (other == subReport || !Enabled(other)) continue;
      const int32_t otherKey = GetSubReportZOrderKey(other);
      if (otherKey > key) {
        ++context->ZOrderIndex;
      } else if (otherKey == key) {
        // Worked out only at the first tie, because it walks the vehicle's shape groups. Sisters
        // with equal draw orders do not count each other and share an index.
        if (order < 0) order = GetSubReportDrawOrder(context, subReport);
        if (GetSubReportDrawOrder(context, other) > order) ++context->ZOrderIndex;
      }
    }
  }

  ServiceReportMatches matches;
  if (kind == kSubReportServiceReport) {
    auto* service = static_cast<SubReport_ServiceReport*>(subReport);
    MatchServiceAttributes(path, service, matches);
    if (matches.Matches.empty()) return 1;
    // The matches live on this call's stack, so the pointer is cleared again before returning.
    service->MatchedAttribs = &matches;
  }

  const int32_t mask = context->OutputMask;
  const bool graphs = mask & kOutputGraphs;
  // drawAll does not help the graph kinds here: they need the enabled flag or ForceSubReport as
  // well as the graph output.
  const bool shown = context->ForceSubReport || Enabled(subReport);
  int32_t result = 1;
  switch (kind) {
    case kSubReportClearance:
      if (graphs && shown) context->Attributes = &subReport->SpacedOutlineAttributes;
      break;
    case kSubReportSteeringGraph:
      if (graphs && shown) result = SteeringGraphPass(context, subReport, reference);
      break;
    case kSubReportProfile:
      if (graphs && shown) result = ProfilePass(context, subReport);
      break;
    default:
      result = OutlinePasses(context, extents, subReport, reference);
      break;
  }
  // Set back to 0 for the stages that follow, since the passes leave their last values in the
  // context.
  context->StepMode = 0;
  context->PlacementFlags = 0;
  if (kind == kSubReportServiceReport) static_cast<SubReport_ServiceReport*>(subReport)->MatchedAttribs = nullptr;
  return context->Abort ? 0 : result;
}

int32_t BuildSubReportOutline(DoFuncData* context, ShapeOutlineExtents* extents, SubReport_Header* subReport,
                              int32_t outlineFlags, int32_t calculation) {
  if (!context || !context->Attributes || !subReport) return 1;
  PathHeader* path = PathIn(context);
  ReportAttribDetails* block = context->Attributes;
  ShapeOutlines*& model = block->CachedOutline;
  const int32_t stamp = path && path->VehicleData ? path->VehicleData->CurrentIDCounter : 0;
  // An outline is reused only if it was built with the same outline flags and for the same ID
  // counter of the library, with neither the block nor the context asking for a rebuild. Turning
  // the wheels on, for instance, changes the flags and rebuilds it.
  const bool reuse = model && !context->RebuildOutline && !block->OutlineDirty && model->LibraryStamp == stamp &&
                     model->BuiltForFlags == outlineFlags;
  if (!reuse && path) {
    ReleaseShapeOutline(&model);
    OutlineRequest request{context, path, subReport, &model};
    BuildByKind(request, outlineFlags, calculation);
    if (model) model->BuiltForFlags = outlineFlags;
    block->OutlineDirty = 0;
  }
  if (extents && model) {
    extents->MaxY = std::max(extents->MaxY, model->MaxY);
    extents->MinY = std::min(extents->MinY, model->MinY);
    extents->MaxX = std::max(extents->MaxX, model->MaxX);
    extents->MinX = std::min(extents->MinX, model->MinX);
  }
  return 1;
}

int32_t GetSubReportZOrderKey(const SubReport_Header* subReport) {
  struct GroupKey {
    int32_t Group;
    int32_t Key;
  };
  // These keys all lie below the ones listed by kind, from -10100 down against -850 and up, so the
  // outlines rank under those kinds.
  static constexpr GroupKey kGroupKeys[] = {
      {-1, -10100}, {-2, -10900}, {-3, -10500},  {-4, -10600},  {-5, -10700},  {-6, -11000},  {-7, -11100},
      {-8, -11200}, {-9, -10200}, {-11, -10400}, {-12, -10300}, {-13, -10800}, {-21, -11400}, {-22, -11500},
      {-23, -11600}};
  struct KindKey {
    int32_t Kind;
    int32_t Key;
  };
  static constexpr KindKey kKindKeys[] = {{kSubReportChassis, -600},     {kSubReportSymbols, -500},
                                          {kSubReportText, -200},        {kSubReportProfile, -300},
                                          {kSubReportOrigin, -100},      {kSubReportSteeringGraph, -400},
                                          {kSubReportServiceReport, -700}, {kSubReportSafetyBox, -800},
                                          {kSubReportSightLines, -850},  {kSubReportClearance, -550}};
  if (!subReport) return 0;
  const int32_t kind = KindOf(subReport);
  if (IsOutlineKind(kind)) {
    for (const GroupKey& g : kGroupKeys)
      if (g.Group == subReport->ShapeGroupTypeID) return g.Key;
    // Unlisted groups get a key of their own: -30 gives -14970, lower than the listed ones.
    return -15000 - subReport->ShapeGroupTypeID;
  }
  for (const KindKey& k : kKindKeys)
    if (k.Kind == kind) return k.Key;
  // Kinds are 16-bit, so this falls between -132767 and -67232, below the listed keys, and two
  // different unlisted kinds cannot tie.
  return -100000 - kind;
}

int32_t GetSubReportDrawOrder(DoFuncData* context, SubReport_Header* subReport) {
  if (!context || !subReport || !IsOutlineKind(KindOf(subReport))) return 0;
  const SubReportOutlines* outlines = OutlinesOf(subReport);
  int32_t highest = 0;
  bool found = false;
  ForEachShapeGroupFromRear(PathIn(context), [&](int32_t, ObjectMapEntry* entry, const ShapeGroup& group) {
    const int32_t omid = entry->General.ID;
    if (!Contains(outlines->Plain, omid) && !Contains(outlines->Detailed, omid)) return;
    // The first match sets the value outright, so negative orders are not hidden by the starting
    // 0, which remains the answer when nothing matches.
    highest = found ? std::max(highest, group.ZOrder) : group.ZOrder;
    found = true;
  });
  return highest;
}

bool VehicleHasShapeGroup(PathHeader* path, int32_t groupType) {
  bool found = false;
  ForEachShapeGroupFromRear(path, [&](int32_t, ObjectMapEntry*, const ShapeGroup& group) {
    found = found || group.General.TypeID == groupType;
  });
  return found;
}
