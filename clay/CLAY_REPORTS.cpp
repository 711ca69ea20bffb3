// Report settings records: making, copying and freeing main reports,
// sub-reports, the path display record and the path model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "DrawingSettings.h"
#include "EnvelopeLines.h"
#include "Paths.h"
#include "ShapeOutlines.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"

namespace {

// Handed with __LINE__ to the memory and text helpers to name the place of the call.
constexpr char kSource[] = "..\\clay\\CLAY_REPORTS";
constexpr int32_t kRestrictedHost = 5;

// Size in bytes of the record for a kind, needed because a sub-report is allocated by number and
// not by type. A new kind needs its case here; otherwise NewSubReport would ask for 0 bytes.
int32_t SubReportSize(int32_t kind) {
  switch (kind) {
    case kSubReportOutlineWithLoci: return sizeof(SubReport_OutlineWithLoci);
    case kSubReportOutlineWithoutLoci: return sizeof(SubReport_OutlineWithoutLoci);
    case kSubReportChassis: return sizeof(SubReport_Chassis);
    case kSubReportSymbols: return sizeof(SubReport_Symbols);
    case kSubReportText: return sizeof(SubReport_Text);
    case kSubReportProfile: return sizeof(SubReport_Profile);
    case kSubReportOrigin: return sizeof(SubReport_Origin);
    case kSubReportSteeringGraph: return sizeof(SubReport_SteeringGraph);
    case kSubReportServiceReport: return sizeof(SubReport_ServiceReport);
    case kSubReportSafetyBox: return sizeof(SubReport_SafetyBox);
    case kSubReportSightLines: return sizeof(SubReport_SightLines);
    case kSubReportClearance: return sizeof(SubReport_Clearance);
    default: return 0;
  }
}

// The kind is the StructID in the record header. Every static_cast to a derived sub-report type in
// this code rests on it, so it must not change after the record is made.
int32_t KindOf(const SubReport_Header* subReport) { return subReport->Header.StructID; }

// Reads the link out of the record, so a loop that releases records has to call this before the
// release.
SubReport_Header* NextSubReport(const SubReport_Header* subReport) {
  return static_cast<SubReport_Header*>(subReport->Header.Next);
}

// The attribute blocks of the path display record with their codes.
using PathGraphicBlock = std::pair<ReportAttribDetails PathGraphicDetails::*, int32_t>;
// One table drives setting the codes, copying and releasing, so the three cover the same blocks. A
// block added to PathGraphicDetails has to be entered here, or its layer names would not be
// released.
const std::array<PathGraphicBlock, 8>& PathGraphicBlocks() {
  static const std::array<PathGraphicBlock, 8> blocks = {{
      {&PathGraphicDetails::PathAttributes, kAttribPath},
      {&PathGraphicDetails::ErroredPathAttributes, kAttribErroredPath},
      {&PathGraphicDetails::SectionMarkerAttributes, kAttribSectionMarker},
      {&PathGraphicDetails::ModelMarkerAttributes, kAttribModelMarker},
      {&PathGraphicDetails::TowLineAttributes, kAttribTowLine},
      {&PathGraphicDetails::NoseAttributes, kAttribNose},
      {&PathGraphicDetails::WarningSymbolAttributes, kAttribWarningSymbol},
      {&PathGraphicDetails::PathMaximumAttributes, kAttribPathMaximum},
  }};
  return blocks;
}

// Stamps both directions of a block with their owner, index and component code. Copying attributes
// leaves these three alone, so they have to be set on the target itself; the owner is a plain
// pointer and holds only while the record stays at its address.
void SetBlock(ReportAttribDetails* block, int32_t code, void* owner) {
  for (int32_t direction = 0; direction < 2; ++direction) {
    block->Attributes[direction].OwnerRecord = owner;
    block->Attributes[direction].Direction = direction;
    block->Attributes[direction].AttribType = code;
  }
}

// The owner of the envelope blocks is the sub-report, not the envelopes member inside it. Kinds
// without envelopes get just the two outline blocks.
void SetSubReportAttribTypeFlags(SubReport_Header* subReport) {
  SetBlock(&subReport->DiscreteOutlineAttributes, kAttribDiscreteOutline, subReport);
  SetBlock(&subReport->SpacedOutlineAttributes, kAttribSpacedOutline, subReport);
  if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) {
    SetBlock(&envelopes->LociAttributes, kAttribLoci, subReport);
    SetBlock(&envelopes->EnvelopeAttributes, kAttribEnvelope, subReport);
    SetBlock(&envelopes->EnvelopeOffset1Attributes, kAttribEnvelopeOffset1, subReport);
    SetBlock(&envelopes->EnvelopeOffset2Attributes, kAttribEnvelopeOffset2, subReport);
  }
}

// Assigning a null text stands for releasing it; the pointer is passed by address so that the
// helper can update it.
void FreeText(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }

// The list is reset after its records are released, so that it can be filled again at once, as
// CopySubReport does with the discrete offsets.
void FreeChain(LinkedList* list) {
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
}

// Copies one set of display attributes, resolving its line type and line
// weight in the target settings; the target keeps its attribute flags, its
// owner, direction and component code, and its layer number (an index into
// its own drawing's objects).
void CopyEntityAttribs(int32_t copyNames, DrawingSettings* settings, EntityAttribDetails* to,
                       const EntityAttribDetails* from) {
  // A null line type stays null without a search. A found one belongs to the target settings,
  // because a pointer into the source drawing must not end up in the copy.
  to->LineType = from->LineType ? FindMatchingLineType(settings, from->LineType) : nullptr;
  to->LineTypeScale = from->LineTypeScale;
  to->LineTypeNumber = from->LineTypeNumber;
  to->LineWeightID = from->LineWeightID;
  // The id is copied and the weight is looked up again from it, for the same reason as the line
  // type.
  to->LineWeight = FindMatchingLineWeight(settings, from->LineWeightID);
  to->RGB = from->RGB;
  // The value is carried over for one host product code only; with any other code, or before
  // Settings exists, the copy gets 0.
  to->ProductSpecificValue =
      Settings && Settings->HostProductCode == kRestrictedHost ? from->ProductSpecificValue : 0;
  // Without names the target's old layer name is released too, so it does not survive from an
  // earlier use of the record.
  if (copyNames)
    CopysChars(kSource, __LINE__, &to->LayerName, from->LayerName);
  else
    FreeText(&to->LayerName);
}

// Decides what counts as a duplicate. Two outline sub-reports with groups -2 and -4 are different,
// while two chassis sub-reports are the same whatever their settings. FindMatchingSubReport builds
// on this when it skips sub-reports that a report already has.
bool SameSubReport(const SubReport_Header* a, const SubReport_Header* b) {
  if (KindOf(a) != KindOf(b)) return false;
  switch (KindOf(a)) {
    case kSubReportOutlineWithLoci:
    case kSubReportOutlineWithoutLoci:
      return a->ShapeGroupTypeID == b->ShapeGroupTypeID;
    case kSubReportServiceReport:
      return static_cast<const SubReport_ServiceReport*>(a)->ObjectAttribTypeID ==
             static_cast<const SubReport_ServiceReport*>(b)->ObjectAttribTypeID;
    default:
      return true;
  }
}

// Copies the settings of the envelopes, not the cached envelope lines: those records belong to the
// sub-report that holds them, and sharing the chain would release it twice.
void CopyEnvelopes(int32_t copyNames, DrawingSettings* settings, SubReportEnvelopes* to,
                   const SubReportEnvelopes* from) {
  to->LociFlags = from->LociFlags;
  CopyReportAttribs(copyNames, settings, &to->LociAttributes, &from->LociAttributes);
  to->EnvelopeFlags = from->EnvelopeFlags;
  to->EnvelopeHatchAngle = from->EnvelopeHatchAngle;
  to->EnvelopeHatchColourFactor = from->EnvelopeHatchColourFactor;
  to->EnvelopeHatchSpacing = from->EnvelopeHatchSpacing;
  CopyReportAttribs(copyNames, settings, &to->EnvelopeAttributes, &from->EnvelopeAttributes);
  to->EnvelopeOffset1 = from->EnvelopeOffset1;
  to->EnvelopeOffset1Flags = from->EnvelopeOffset1Flags;
  to->EnvelopeOffset1HatchAngle = from->EnvelopeOffset1HatchAngle;
  to->EnvelopeOffset1HatchColourFactor = from->EnvelopeOffset1HatchColourFactor;
  to->EnvelopeOffset1HatchSpacing = from->EnvelopeOffset1HatchSpacing;
  CopyReportAttribs(copyNames, settings, &to->EnvelopeOffset1Attributes, &from->EnvelopeOffset1Attributes);
  to->EnvelopeOffset2 = from->EnvelopeOffset2;
  to->EnvelopeOffset2Flags = from->EnvelopeOffset2Flags;
  to->EnvelopeOffset2HatchAngle = from->EnvelopeOffset2HatchAngle;
  to->EnvelopeOffset2HatchColourFactor = from->EnvelopeOffset2HatchColourFactor;
  to->EnvelopeOffset2HatchSpacing = from->EnvelopeOffset2HatchSpacing;
  CopyReportAttribs(copyNames, settings, &to->EnvelopeOffset2Attributes, &from->EnvelopeOffset2Attributes);
}

}  // namespace

// The tables carry no count: the first id of 0 ends them. Ids 7, 9, 0 give 2, whatever stands
// behind the 0. The bound stops the scan in a full table.
int32_t OutlineCount(const SubReportOutlineSet& set) {
  int32_t count = 0;
  while (count < kOutlineTableUsed && set.OMID[count] != 0) ++count;
  return count;
}

// Adds an entry behind the last one and moves the end mark. The id must not be 0, since that would
// read as the end and the entry would not count.
void AppendOutline(SubReportOutlineSet& set, int32_t omid, int32_t unitIndex, ObjectMapEntry* entry) {
  const int32_t count = OutlineCount(set);
  // A full table drops the entry without a report to the caller.
  if (count >= kOutlineTableUsed) return;
  set.OMID[count] = omid;
  set.UnitIndex[count] = unitIndex;
  set.MapEntry[count] = entry;
  // For the last usable entry this writes OMID[kOutlineTableUsed], so the id array needs one
  // element more than the table uses.
  set.OMID[count + 1] = 0;
}

namespace {

// Zeroing makes the first id 0, which is an empty set for OutlineCount, and drops the units and
// map entries with it.
void ClearOutlineSet(SubReportOutlineSet& set) { std::memset(static_cast<void*>(&set), 0, sizeof set); }

// Sub-report records without appending them to a report.
SubReport_Header* NewSubReport(int32_t kind, int32_t group) {
  // Kinds outside the range give null, which CreateSubReport and AddSubReport pass on to their
  // callers.
  if (kind < kSubReportOutlineWithLoci || kind > kSubReportClearance) return nullptr;
  // The kind serves as the struct id of the record. Callers go straight on to append outlines and
  // offsets, so the tables and lists of the new record have to start out zeroed.
  auto* subReport = static_cast<SubReport_Header*>(AllocateMemory(kind, SubReportSize(kind), kSource, __LINE__));
  if (!subReport) return nullptr;
  // The group is stored for the two outline kinds only; for other kinds the argument is ignored
  // here, and CopySubReport sets the field when the record becomes a copy.
  if (kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci) subReport->ShapeGroupTypeID = group;
  // Has to wait for the allocation, as the blocks store the address of the record as their owner.
  SetSubReportAttribTypeFlags(subReport);
  return subReport;
}

bool HasUnit(const SubReportOutlineSet& set, int32_t unitIndex) {
  const int32_t count = OutlineCount(set);
  for (int32_t i = 0; i < count; ++i)
    if (set.UnitIndex[i] == unitIndex) return true;
  return false;
}

// Copies the outlines of one unit in their order, with ids and map entries. The two sets must be
// different ones, since the count of the source is taken once before appending.
void AppendUnit(SubReportOutlineSet& to, const SubReportOutlineSet& from, int32_t unitIndex) {
  const int32_t count = OutlineCount(from);
  for (int32_t i = 0; i < count; ++i)
    if (from.UnitIndex[i] == unitIndex) AppendOutline(to, from.OMID[i], unitIndex, from.MapEntry[i]);
}

// Completes the plain and detailed outlines of a sub-report from each other:
// without plain outlines the detailed ones become the plain ones; with a
// path, a unit drawn in one set only is drawn the same in the other.
void NormaliseOutlines(SubReport_Header* subReport, const PathHeader* path) {
  const int32_t kind = KindOf(subReport);
  // These two tests leave the kinds below the chassis and those between the profile and the
  // steering graph. They depend on the numeric order of the kind constants.
  if (kind >= kSubReportChassis && kind <= kSubReportProfile) return;
  if (kind >= kSubReportSteeringGraph) return;
  SubReportOutlines* outlines = OutlinesOf(subReport);
  // With no detailed outline there is nothing to complete from: a sub-report that has plain
  // outlines alone keeps just those, even with a path.
  if (!outlines || OutlineCount(outlines->Detailed) == 0) return;
  if (OutlineCount(outlines->Plain) == 0) {
    // The detailed set moves over rather than being doubled. After that it is empty, so completing
    // per unit would have nothing to add and the function ends.
    outlines->Plain = outlines->Detailed;
    ClearOutlineSet(outlines->Detailed);
    return;
  }
  // Units are numbered by a path's vehicle; without one the entries cannot be told apart by unit.
  if (!path) return;
  CompleteOutlinesPerUnit(outlines, UnitCountOf(path));
}

// ---------------------------------------------------------------------------
// A path's vehicle, as the registered queries answer for it

constexpr int32_t kGroupBody = -2;
constexpr int32_t kGroupElevation = -4;
constexpr int32_t kGroupDetailedBody = -13;

// A function-local static, so it exists whenever it is first asked for. The queries are empty
// until RegisterReportVehicleQueries fills them, which is why each use tests the one it calls.
ReportVehicleQueries& VehicleQueries() {
  static ReportVehicleQueries queries{};
  return queries;
}

// Only an answer of 1 counts as yes. Without a registered query no path is an aircraft, so service
// reports and safety boxes are left out of every path.
bool IsAircraft(PathHeader* path) {
  const ReportVehicleQueries& q = VehicleQueries();
  return q.IsAircraft && q.IsAircraft(path) == 1;
}

// A service report applies to an aircraft whose units carry its attribute.
bool ServiceReportApplies(PathHeader* path, const SubReport_Header* subReport) {
  // The sub-report must be a service report: it is cast without a test, so callers check the kind
  // first.
  const ReportVehicleQueries& q = VehicleQueries();
  return IsAircraft(path) && q.CarriesObjectAttribute &&
         q.CarriesObjectAttribute(path, static_cast<const SubReport_ServiceReport*>(subReport)->ObjectAttribTypeID) ==
             1;
}

// Without a registered query the list is empty, and then CopySubReportIntoPath makes no sub-report
// for the kinds drawn per shape group.
std::vector<ReportShapeGroup> VehicleShapeGroups(PathHeader* path) {
  std::vector<ReportShapeGroup> groups;
  if (VehicleQueries().ShapeGroups) VehicleQueries().ShapeGroups(path, &groups);
  return groups;
}

// A shape group drawn by a sub-report of the group kind: its own kind, and
// detailed bodies for bodies.
bool DrawsGroup(int32_t subReportGroup, int32_t groupKind) {
  // A sub-report for group -2 takes groups of kind -2 and -13; one for -13 takes -13 alone. The
  // rule does not work the other way round.
  return groupKind == subReportGroup || (subReportGroup == kGroupBody && groupKind == kGroupDetailedBody);
}

// The first resolved shape group of a sub-report's outlines, plain first.
const ObjectMapEntry* FirstResolvedGroup(const SubReportOutlines* outlines) {
  // An entry with a null MapEntry is an id not yet looked up or not found, so it is passed over
  // and a later one may answer.
  for (const SubReportOutlineSet* set : {&outlines->Plain, &outlines->Detailed}) {
    const int32_t count = OutlineCount(*set);
    for (int32_t i = 0; i < count; ++i)
      if (set->MapEntry[i]) return set->MapEntry[i];
  }
  return nullptr;
}

// One map entry in either set is enough. CompleteOutlines uses this to tell a sub-report already
// tied to the vehicle from one that is still open.
bool HasResolvedGroups(const SubReportOutlines* outlines) { return FirstResolvedGroup(outlines) != nullptr; }

// Appends a group of the vehicle to the set of its kind, once. A group is
// known by its id alone: the unit index is not filed, so an entry read back
// takes the group's unit here instead of being appended a second time.
void AppendGroup(SubReportOutlines* outlines, const ReportShapeGroup& group) {
  // The kind of the group alone selects the set: -13 goes to the detailed one, every other kind to
  // the plain one.
  SubReportOutlineSet& set = group.Kind == kGroupDetailedBody ? outlines->Detailed : outlines->Plain;
  const int32_t count = OutlineCount(set);
  for (int32_t i = 0; i < count; ++i) {
    if (set.OMID[i] != group.OMID) continue;
    // For example, id 12 read back with unit 0 becomes unit 2 when the vehicle's group 12 belongs
    // to unit 2. A map entry already resolved is kept.
    set.UnitIndex[i] = group.UnitIndex;
    if (!set.MapEntry[i]) set.MapEntry[i] = group.Entry;
    return;
  }
  AppendOutline(set, group.OMID, group.UnitIndex, group.Entry);
}

// The sub-report of a report, of a kind and group, whose first resolved
// shape group has the names of the given one.
SubReport_Header* FindByGroupNames(const MainReport* report, PathHeader* path, int32_t kind, int32_t group,
                                   const ObjectMapEntry* entry) {
  // Looks up the sub-report that already stands for equally named groups, so that a group of
  // another unit joins it instead of starting its own.
  const ReportVehicleQueries& q = VehicleQueries();
  for (auto* subReport = static_cast<SubReport_Header*>(report->SubReports.Head); subReport;
       subReport = NextSubReport(subReport)) {
    // The cheap tests on kind and group come first, before the names are compared through the
    // query.
    if (KindOf(subReport) != kind || subReport->ShapeGroupTypeID != group) continue;
    const SubReportOutlines* outlines = OutlinesOf(subReport);
    const ObjectMapEntry* first = outlines ? FirstResolvedGroup(outlines) : nullptr;
    // Without the names query nothing matches, and callers then make a new sub-report for each
    // group. A sub-report without a resolved group cannot be found here either.
    if (first && q.SameShapeGroupNames && q.SameShapeGroupNames(path, first, entry) == 1) return subReport;
  }
  return nullptr;
}

// A copy of a sub-report with empty outline tables, added to a report.
SubReport_Header* AddEmptiedCopy(int32_t copyNames, DrawingSettings* settings, MainReport* report,
                                 const SubReport_Header* base) {
  // AddSubReport copies the outline ids of the base along, and these may name other groups than
  // the copy is meant for, so they are cleared afterwards. The settings stay.
  SubReport_Header* copy = AddSubReport(copyNames, settings, report, base);
  // A failed copy passes through, because OutlinesOf gives null for null.
  if (SubReportOutlines* outlines = OutlinesOf(copy)) {
    ClearOutlineSet(outlines->Plain);
    ClearOutlineSet(outlines->Detailed);
  }
  return copy;
}

}  // namespace

// The one place that knows which kinds have envelopes. Callers treat null as having none, so they
// need no kind tests of their own.
SubReportEnvelopes* EnvelopesOf(SubReport_Header* subReport) {
  if (!subReport) return nullptr;
  if (KindOf(subReport) == kSubReportOutlineWithLoci)
    return &static_cast<SubReport_OutlineWithLoci*>(subReport)->Envelopes;
  if (KindOf(subReport) == kSubReportChassis) return &static_cast<SubReport_Chassis*>(subReport)->Envelopes;
  return nullptr;
}

// The one place that knows which kinds have outline tables. Chassis and profile have them too, so
// callers that mean only the kinds drawn per shape group must leave these out themselves.
SubReportOutlines* OutlinesOf(SubReport_Header* subReport) {
  if (!subReport) return nullptr;
  switch (KindOf(subReport)) {
    case kSubReportOutlineWithLoci: return &static_cast<SubReport_OutlineWithLoci*>(subReport)->Outlines;
    case kSubReportOutlineWithoutLoci: return &static_cast<SubReport_OutlineWithoutLoci*>(subReport)->Outlines;
    case kSubReportChassis: return &static_cast<SubReport_Chassis*>(subReport)->Outlines;
    case kSubReportProfile: return &static_cast<SubReport_Profile*>(subReport)->Outlines;
    default: return nullptr;
  }
}

const SubReportOutlines* OutlinesOf(const SubReport_Header* subReport) {
  // The cast only reuses the lookup above; the result is const again, so nothing can be changed
  // through it.
  return OutlinesOf(const_cast<SubReport_Header*>(subReport));
}

// Gives the attribute blocks of a steering graph by number so that copying and releasing can loop
// over them. The table needs a member for each number below kSteeringGraphBlockCount, as those
// loops use the result without a null test.
EntityAttribDetails* SteeringGraphBlocks(SubReport_SteeringGraph* graph, int32_t index) {
  static EntityAttribDetails SubReport_SteeringGraph::*const blocks[kSteeringGraphBlockCount] = {
      &SubReport_SteeringGraph::GridAttribs,          &SubReport_SteeringGraph::AxisAttribs,
      &SubReport_SteeringGraph::OuterBoxAttribs,      &SubReport_SteeringGraph::BalloonLineAttribs,
      &SubReport_SteeringGraph::SteeringAttribs,      &SubReport_SteeringGraph::SecondarySteeringAttribs,
      &SubReport_SteeringGraph::LinkedSteeringAttribs, &SubReport_SteeringGraph::SectionLineAttribs,
      &SubReport_SteeringGraph::ArticulationAttribs,  &SubReport_SteeringGraph::SpeedAttribs,
      &SubReport_SteeringGraph::TitleAttribs,         &SubReport_SteeringGraph::BodyLocationAttribs};
  if (!graph || index < 0 || index >= kSteeringGraphBlockCount) return nullptr;
  return &(graph->*blocks[index]);
}

// Frees the elements before the record that holds their list, then clears the caller's pointer, so
// that a second call does nothing.
int32_t ReleaseShapeOutline(ShapeOutlines** outline) {
  if (!outline || !*outline) return 1;
  ReleaseListMemory((*outline)->Elements.Head, nullptr, kSource, __LINE__);
  ReleaseMemory(*outline, kSource, __LINE__);
  *outline = nullptr;
  return 1;
}

// Releases what the block owns, not the block: it is a member of a larger record. The cached
// outline pointer and the layer names of both directions are dealt with.
int32_t ReleaseReportAttribs(ReportAttribDetails* block) {
  if (!block) return 1;
  ReleaseShapeOutline(&block->CachedOutline);
  for (EntityAttribDetails& attributes : block->Attributes) FreeText(&attributes.LayerName);
  return 1;
}

int32_t ReleaseCachedEnvelopeLines(LinkedList* lines) {
  if (!lines) return 1;
  for (void* record = lines->Head; record;) {
    // The link is read first, because the record is gone after the release below.
    void* next = HeaderOf(record)->Next;
    // The vertices hang on the record, so they are dropped while it still exists.
    CallService<slot::DropsPLineVertexList>(&static_cast<CachedEnvelopeLine*>(record)->Line);
    ReleaseMemory(record, kSource, __LINE__);
    record = next;
  }
  *lines = LinkedList();
  return 1;
}

// Copies flags and display attributes of both directions. The destination keeps its own cached
// outline; the source's is not shared, since each block releases its own.
int32_t CopyReportAttribs(int32_t copyNames, DrawingSettings* settings, ReportAttribDetails* destination,
                          const ReportAttribDetails* source) {
  if (!destination || !source) return -1;
  // Marks the cached outline as out of date, as it was made with the attributes now being
  // replaced.
  destination->OutlineDirty = 1;
  destination->ReportFlags = source->ReportFlags;
  for (int32_t direction = 0; direction < 2; ++direction)
    CopyEntityAttribs(copyNames, settings, &destination->Attributes[direction], &source->Attributes[direction]);
  return 1;
}

// Gives both directions the same line settings and one colour each: colour1 to direction 0,
// colour2 to direction 1. Layer names, owners and component codes are left as they are.
int32_t SetReportAttribDefaults(DrawingSettings* settings, ReportAttribDetails* block, int32_t reportFlags,
                                int32_t lineTypeStandardId, int32_t scale, int32_t lineWeightId, int32_t colour1,
                                int32_t colour2) {
  if (!block) return -1;
  block->OutlineDirty = 1;
  ReleaseShapeOutline(&block->CachedOutline);
  block->ReportFlags = reportFlags;
  for (int32_t direction = 0; direction < 2; ++direction) {
    EntityAttribDetails& attributes = block->Attributes[direction];
    attributes.LineType = FindStandardLineType(settings, lineTypeStandardId);
    attributes.LineTypeScale = scale;
    attributes.LineWeightID = lineWeightId;
    attributes.LineWeight = FindMatchingLineWeight(settings, lineWeightId);
    attributes.RGB = GetRGBColour(direction == 0 ? colour1 : colour2);
  }
  return 1;
}

// The new sub-report belongs to the report's list and is released with it. Null means no report, a
// kind out of range or no memory. For the outline kinds the value is the shape group; for other
// kinds it has no effect.
SubReport_Header* CreateSubReport(MainReport* report, int16_t kind, int32_t value) {
  if (!report) return nullptr;
  SubReport_Header* subReport = NewSubReport(kind, value);
  if (subReport) AddToLList(subReport, &report->SubReports);
  return subReport;
}

// Releases everything the record owns, by kind, then unlinks and frees it. It works for a
// sub-report of a main report as well as for a template in Settings. A list walk must fetch the
// next record before calling this.
int32_t ReleaseSubReport(SubReport_Header** subReport) {
  if (!subReport || !*subReport) return 1;
  // Kept in a local because the caller's pointer is cleared at the end and may be the caller's
  // loop variable.
  SubReport_Header* releasing = *subReport;
  FreeChain(&releasing->DiscreteOffsets);
  ReleaseReportAttribs(&releasing->DiscreteOutlineAttributes);
  ReleaseReportAttribs(&releasing->SpacedOutlineAttributes);
  if (SubReportEnvelopes* envelopes = EnvelopesOf(releasing)) {
    ReleaseReportAttribs(&envelopes->LociAttributes);
    ReleaseReportAttribs(&envelopes->EnvelopeAttributes);
    ReleaseReportAttribs(&envelopes->EnvelopeOffset1Attributes);
    ReleaseReportAttribs(&envelopes->EnvelopeOffset2Attributes);
    ReleaseCachedEnvelopeLines(&envelopes->CachedEnvelopeLines);
  }
  // The kind has to be read before the record is freed; the texts below exist in records of this
  // kind alone.
  if (KindOf(releasing) == kSubReportText) {
    auto* text = static_cast<SubReport_Text*>(releasing);
    FreeText(&text->DiscreteOutlineLabel);
    FreeText(&text->SpacedOutlineLabel);
  }
  if (KindOf(releasing) == kSubReportSteeringGraph) {
    auto* graph = static_cast<SubReport_SteeringGraph*>(releasing);
    FreeText(&graph->Title);
    FreeText(&graph->Footer);
    FreeText(&graph->Notes);
    for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i) FreeText(&SteeringGraphBlocks(graph, i)->LayerName);
  }
  // Unlinking uses the links in the record, so it comes before the release.
  RemoveFromList(releasing);
  ReleaseMemory(releasing, kSource, __LINE__);
  *subReport = nullptr;
  return 1;
}

// Overwrites a sub-report with the settings of another of the same kind. Owned parts such as texts
// and offsets are copied, not shared, so both can be released on their own. The list links are not
// touched, so the destination stays where it is.
int32_t CopySubReport(int32_t copyNames, int32_t copyOutlineIds, DrawingSettings* settings,
                      SubReport_Header* destination, const SubReport_Header* source) {
  // Different kinds are different record types, and the casts below would read past the smaller
  // one.
  if (!destination || !source || KindOf(destination) != KindOf(source)) return -1;
  if (destination == source) return 1;
  // The attribute copies below leave owner, direction and code alone, so the destination gets its
  // own ones here.
  SetSubReportAttribTypeFlags(destination);
  destination->ShapeGroupTypeID = source->ShapeGroupTypeID;
  destination->Flags = source->Flags;
  destination->DiscreteOutlineFlags = source->DiscreteOutlineFlags;
  CopyReportAttribs(copyNames, settings, &destination->DiscreteOutlineAttributes, &source->DiscreteOutlineAttributes);
  destination->SpacedOutlineFlags = source->SpacedOutlineFlags;
  destination->SpacedOutlineNominalDistance = source->SpacedOutlineNominalDistance;
  CopyReportAttribs(copyNames, settings, &destination->SpacedOutlineAttributes, &source->SpacedOutlineAttributes);

  // The old offsets go first; otherwise the copied ones would be added to them. Copying onto the
  // same record was excluded above, so the source list is intact.
  FreeChain(&destination->DiscreteOffsets);
  for (void* offset = source->DiscreteOffsets.Head; offset; offset = HeaderOf(offset)->Next) {
    auto* copy = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kSource, __LINE__);
    // Without memory the offsets copied so far stay and the rest of the sub-report is still
    // copied; the result remains 1.
    if (!copy) break;
    copy->DiscreteOffset = static_cast<const SubReportDiscreteOffset*>(offset)->DiscreteOffset;
    AddToLList(copy, &destination->DiscreteOffsets);
  }

  // The ids alone: units and map entries are resolved against a path.
  const int32_t kind = KindOf(destination);
  // The chassis has outline tables too, but its ids are not copied.
  if (copyOutlineIds &&
      (kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci || kind == kSubReportProfile)) {
    SubReportOutlines* to = OutlinesOf(destination);
    const SubReportOutlines* from = OutlinesOf(source);
    // Both pointers are set, because the kinds are equal and are among those with tables. The unit
    // indexes and map entries that the destination already has are not changed.
    std::memcpy(to->Plain.OMID, from->Plain.OMID, sizeof(int32_t) * kOutlineTableUsed);
    std::memcpy(to->Detailed.OMID, from->Detailed.OMID, sizeof(int32_t) * kOutlineTableUsed);
    // A source with every entry in use has no 0 within the copied range, so the end mark is
    // written behind it.
    to->Plain.OMID[kOutlineTableUsed] = 0;
    to->Detailed.OMID[kOutlineTableUsed] = 0;
  }

  // The source has envelopes whenever the destination does, as the kinds are equal.
  if (SubReportEnvelopes* envelopes = EnvelopesOf(destination))
    CopyEnvelopes(copyNames, settings, envelopes, EnvelopesOf(const_cast<SubReport_Header*>(source)));

  // Only the fields particular to a kind are left. A field added to one of these records has to be
  // copied here, or it would be lost whenever a report is made from the defaults.
  switch (KindOf(destination)) {
    case kSubReportText: {
      auto* to = static_cast<SubReport_Text*>(destination);
      auto* from = static_cast<const SubReport_Text*>(source);
      CopysChars(kSource, __LINE__, &to->DiscreteOutlineLabel, from->DiscreteOutlineLabel);
      CopysChars(kSource, __LINE__, &to->SpacedOutlineLabel, from->SpacedOutlineLabel);
      break;
    }
    case kSubReportProfile: {
      auto* to = static_cast<SubReport_Profile*>(destination);
      auto* from = static_cast<const SubReport_Profile*>(source);
      std::memcpy(to->BasePoint, from->BasePoint, sizeof to->BasePoint);
      to->Rotation = from->Rotation;
      to->Scale = from->Scale;
      to->DetailsTextHeight = from->DetailsTextHeight;
      to->DimentionTextHeight = from->DimentionTextHeight;
      to->DisplayFlags = from->DisplayFlags;
      break;
    }
    // Besides its plain values this kind owns three texts and its own set of attribute blocks,
    // which lie outside the blocks of the common header.
    case kSubReportSteeringGraph: {
      auto* to = static_cast<SubReport_SteeringGraph*>(destination);
      auto* from = static_cast<const SubReport_SteeringGraph*>(source);
      to->DisplayFlags = from->DisplayFlags;
      std::memcpy(to->BasePoint, from->BasePoint, sizeof to->BasePoint);
      to->Rotation = from->Rotation;
      to->ScaleX = from->ScaleX;
      to->ScaleY = from->ScaleY;
      to->Height = from->Height;
      to->Width = from->Width;
      to->DetailsTextHeight = from->DetailsTextHeight;
      to->DimentionTextHeight = from->DimentionTextHeight;
      to->GraphDataFlags = from->GraphDataFlags;
      to->AngleGridSpacing = from->AngleGridSpacing;
      to->DistanceGridSpacing = from->DistanceGridSpacing;
      CopysChars(kSource, __LINE__, &to->Title, from->Title);
      CopysChars(kSource, __LINE__, &to->Footer, from->Footer);
      CopysChars(kSource, __LINE__, &to->Notes, from->Notes);
      // These are single attribute sets without a direction pair, so they are copied directly and
      // not through CopyReportAttribs.
      for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i)
        CopyEntityAttribs(copyNames, settings, SteeringGraphBlocks(to, i),
                          SteeringGraphBlocks(const_cast<SubReport_SteeringGraph*>(from), i));
      break;
    }
    case kSubReportServiceReport: {
      auto* to = static_cast<SubReport_ServiceReport*>(destination);
      auto* from = static_cast<const SubReport_ServiceReport*>(source);
      to->ObjectAttribTypeID = from->ObjectAttribTypeID;
      to->AttribFlags = from->AttribFlags;
      to->MinCircleRadius = from->MinCircleRadius;
      to->MaxCircleRadius = from->MaxCircleRadius;
      break;
    }
    case kSubReportSafetyBox: {
      auto* to = static_cast<SubReport_SafetyBox*>(destination);
      auto* from = static_cast<const SubReport_SafetyBox*>(source);
      to->NoseOffest = from->NoseOffest;
      to->TailOffest = from->TailOffest;
      to->CabinOffest = from->CabinOffest;
      to->WingOffest = from->WingOffest;
      to->WingTipOffest = from->WingTipOffest;
      break;
    }
    case kSubReportSightLines: {
      auto* to = static_cast<SubReport_SightLines*>(destination);
      auto* from = static_cast<const SubReport_SightLines*>(source);
      to->DisplayFlags = from->DisplayFlags;
      to->AdditionalOffset = from->AdditionalOffset;
      to->ForwardsTravelDistance = from->ForwardsTravelDistance;
      to->ReverseTravelDistance = from->ReverseTravelDistance;
      to->ReactionTime = from->ReactionTime;
      to->StopRate = from->StopRate;
      break;
    }
    case kSubReportClearance:
      static_cast<SubReport_Clearance*>(destination)->Value = static_cast<const SubReport_Clearance*>(source)->Value;
      break;
    default:
      break;
  }
  return 1;
}

// Makes a sub-report of the base's kind and fills it from the base, outline ids included. Null
// when there is no base, no report or no memory.
SubReport_Header* AddSubReport(int32_t copyNames, DrawingSettings* settings, MainReport* report,
                               const SubReport_Header* base) {
  if (!base) return nullptr;
  // For kinds other than the outline ones the group passed here is ignored; CopySubReport then
  // sets it for all kinds.
  SubReport_Header* subReport = CreateSubReport(report, static_cast<int16_t>(KindOf(base)), base->ShapeGroupTypeID);
  if (subReport) CopySubReport(copyNames, 1, settings, subReport, base);
  return subReport;
}

namespace {

// The first sub-report of a report that matches one (the same kind; the
// outline kinds by group, service reports by attribute type).
SubReport_Header* FindMatchingSubReport(const MainReport* report, const SubReport_Header* match) {
  for (auto* subReport = static_cast<SubReport_Header*>(report->SubReports.Head); subReport;
       subReport = NextSubReport(subReport))
    if (SameSubReport(subReport, match)) return subReport;
  return nullptr;
}

}  // namespace

namespace {

// Whether a sub-report of the kind is taken over by a path as it is (the
// vertical-clearance path takes only these and its elevation outlines).
bool KeptByEveryPath(int32_t kind) {
  return (kind >= kSubReportChassis && kind <= kSubReportProfile) || kind == kSubReportSteeringGraph;
}

// Copies one sub-report into a path's main report: what applies to the path,
// the outline kinds once per set of equally named shape groups of the
// vehicle, with those groups as their outlines.
void CopySubReportIntoPath(int32_t copyNames, DrawingSettings* settings, PathHeader* path, MainReport* destination,
                           const SubReport_Header* from, const std::vector<ReportShapeGroup>& groups) {
  // Decides in three steps: the special case of a vertical-clearance path, the kinds copied whole,
  // then the kinds split up by the vehicle's shape groups. The order matters, since each step
  // returns before the next.
  const int32_t kind = KindOf(from);
  const bool elevation = from->ShapeGroupTypeID == kGroupElevation;
  // Settles these paths completely: safety boxes, service reports, sight lines and clearances do
  // not reach them even where they would apply to the vehicle.
  if (path->VerticalClearance) {
    if (KeptByEveryPath(kind) || (kind == kSubReportOutlineWithLoci && elevation))
      AddSubReport(copyNames, settings, destination, from);
    return;
  }
  // Elevation outlines belong to the vertical-clearance path handled above.
  if (kind == kSubReportOutlineWithLoci && elevation) return;
  bool add = false;
  switch (kind) {
    case kSubReportSightLines:
    case kSubReportClearance: add = true; break;
    case kSubReportServiceReport: add = ServiceReportApplies(path, from); break;
    case kSubReportSafetyBox: add = IsAircraft(path); break;
    default: add = KeptByEveryPath(kind); break;
  }
  // Added without a search for an equal one, so copying into a report that already has such a
  // sub-report gives it a second.
  if (add) {
    AddSubReport(copyNames, settings, destination, from);
    return;
  }
  // Stops a kind beyond the steering graph that was refused above, so that it does not go on to
  // the shape group handling.
  if (KeptByEveryPath(kind) || kind > kSubReportSteeringGraph) return;
  // The kinds drawn per shape group; one without outline tables once.
  if (!OutlinesOf(from)) {
    // A repeated source entry of such a kind is copied once, because nothing in it would tell the
    // copies apart by shape group.
    if (!FindMatchingSubReport(destination, from)) AddSubReport(copyNames, settings, destination, from);
    return;
  }
  // Two body groups with equal names, of units 0 and 1, end up in one sub-report with two
  // outlines; with different names they give two sub-reports with the same settings. A vehicle
  // without a fitting group gets none.
  for (const ReportShapeGroup& group : groups) {
    if (!DrawsGroup(from->ShapeGroupTypeID, group.Kind)) continue;
    // Finds the copies made in earlier rounds, because AppendGroup stores the map entry that the
    // names are compared by.
    SubReport_Header* target = FindByGroupNames(destination, path, kind, from->ShapeGroupTypeID, group.Entry);
    if (!target) target = AddEmptiedCopy(copyNames, settings, destination, from);
    if (target) AppendGroup(OutlinesOf(target), group);
  }
}

}  // namespace

// Adds the sub-reports of the source to those already in the destination; nothing is removed
// first, so a report to be replaced has to be emptied by the caller. With a path they are fitted
// to its vehicle, without one they are copied as they are, one for each distinct match.
int32_t CopyMainReport(int32_t copyNames, DrawingSettings* settings, PathHeader* path, MainReport* destination,
                       const MainReport* source) {
  if (!destination || !source) return -1;
  if (destination == source) return 1;
  destination->ReportNumber = source->ReportNumber;
  destination->Flags = source->Flags;
  // Without names the destination's own layer name stays; the attribute blocks, in contrast, have
  // theirs released.
  if (copyNames) CopysChars(kSource, __LINE__, &destination->UserLayerName, source->UserLayerName);
  CopysChars(kSource, __LINE__, &destination->Title, source->Title);
  CopysChars(kSource, __LINE__, &destination->Notes, source->Notes);
  // Asked once for all sub-reports, as the vehicle does not change during the copy.
  const std::vector<ReportShapeGroup> groups = path ? VehicleShapeGroups(path) : std::vector<ReportShapeGroup>();
  for (auto* from = static_cast<const SubReport_Header*>(source->SubReports.Head); from; from = NextSubReport(from)) {
    if (path)
      CopySubReportIntoPath(copyNames, settings, path, destination, from, groups);
    else if (!FindMatchingSubReport(destination, from))
      AddSubReport(copyNames, settings, destination, from);
  }
  // Done after all copying: a sub-report may gather groups over several rounds, and completing it
  // earlier would fill in units that still get outlines of their own.
  for (auto* subReport = static_cast<SubReport_Header*>(destination->SubReports.Head); subReport;
       subReport = NextSubReport(subReport))
    NormaliseOutlines(subReport, path);
  return 1;
}

// Empties a report but keeps the record, and so also suits a report that is a member of a larger
// record. ReleaseMainReport uses it for the contents.
int32_t ReleaseMainReportContents(MainReport* report) {
  if (!report) return 1;
  for (auto* subReport = static_cast<SubReport_Header*>(report->SubReports.Head); subReport;) {
    // ReleaseSubReport frees the record and sets the loop variable to null, so the next one is
    // fetched before and put back after.
    SubReport_Header* next = NextSubReport(subReport);
    ReleaseSubReport(&subReport);
    subReport = next;
  }
  report->SubReports = LinkedList();
  FreeText(&report->UserLayerName);
  FreeText(&report->Title);
  FreeText(&report->Notes);
  return 1;
}

// The contents are released first, while the record that leads to them still exists, and the
// caller's pointer is cleared at the end.
int32_t ReleaseMainReport(MainReport** report) {
  if (!report || !*report) return 1;
  ReleaseMainReportContents(*report);
  RemoveFromList(*report);
  ReleaseMemory(*report, kSource, __LINE__);
  *report = nullptr;
  return 1;
}

// Makes a report at the given list, fills it from the source or the default settings, and numbers
// it. The new report belongs to that list. Without a source and before Settings exists it stays
// without contents but still gets a number.
MainReport* AddMainReport(int32_t copyNames, DrawingSettings* settings, PathHeader* path, void** head, void** tail,
                          const MainReport* source) {
  if (!head || !tail) return nullptr;
  auto* report = AllocateRecord<MainReport>(kStructIdMainReport, kSource, __LINE__);
  if (!report) return nullptr;
  AddToList(report, head, tail);
  if (!source && Settings) {
    // A new report from the defaults keeps no layer names.
    source = &Settings->DefaultDrawingSettings.DefaultMainReportSettings;
    // Overrides the caller's choice; names are kept only from a source that the caller gave.
    copyNames = 0;
  }
  if (source) CopyMainReport(copyNames, settings, path, report, source);
  // Numbering comes after the copy, since CopyMainReport brings the source's number along. The
  // report itself is left out for that reason: with others numbered 1 and 4 it becomes 5, even if
  // the source was 9.
  int32_t highest = 0;
  for (void* other = *head; other; other = HeaderOf(other)->Next)
    if (other != report && static_cast<MainReport*>(other)->ReportNumber > highest)
      highest = static_cast<MainReport*>(other)->ReportNumber;
  report->ReportNumber = highest + 1;
  return report;
}

// Makes a service sub-report for one attribute type in each of two reports: Flags is 0 in the
// first and 1 in the second, and everything else is equal.
int32_t AddDefaultServiceSubReports(DrawingSettings* settings, MainReport* first, MainReport* second,
                                    int32_t attribTypeId, int32_t colour1, int32_t colour2) {
  int32_t result = 1;
  for (auto [report, flags] : {std::pair{first, 0}, std::pair{second, 1}}) {
    auto* service =
        static_cast<SubReport_ServiceReport*>(CreateSubReport(report, kSubReportServiceReport, 0));
    // A null report ends here too, as CreateSubReport refuses it. The other report is still
    // served, and the -1 is kept until the end.
    if (!service) {
      result = -1;
      continue;
    }
    service->Flags = flags;
    service->DiscreteOutlineFlags = 256;
    service->ObjectAttribTypeID = attribTypeId;
    service->AttribFlags = 0;
    service->MinCircleRadius = 5000000;
    service->MaxCircleRadius = 15000000;
    // Both directions get the same colour: colour1 for the discrete outlines, colour2 for the
    // spaced ones. The report flags are 1 here and 0 for the spaced outlines.
    SetReportAttribDefaults(settings, &service->DiscreteOutlineAttributes, 1, 1, 1000, 1000, colour1, colour1);
    SetReportAttribDefaults(settings, &service->SpacedOutlineAttributes, 0, 1, 1000, 1000, colour2, colour2);
    service->SpacedOutlineNominalDistance = 10000000;
    service->SpacedOutlineFlags = 0;
  }
  return result;
}

// Ties every block of the record to the record's own address. Null gives 0 here, where the copying
// functions answer -1.
int32_t SetPathGraphicsAttribTypeFlags(PathGraphicDetails* graphics) {
  if (!graphics) return 0;
  for (auto [block, code] : PathGraphicBlocks()) SetBlock(&(graphics->*block), code, graphics);
  return 1;
}

int32_t CopyPathGraphics(int32_t copyNames, DrawingSettings* settings, PathGraphicDetails* destination,
                         const PathGraphicDetails* source) {
  if (!destination || !source) return -1;
  if (destination == source) return 1;
  // The block copies below do not bring owner and codes along, so the destination is stamped
  // first.
  SetPathGraphicsAttribTypeFlags(destination);
  destination->ZOrder = source->ZOrder;
  destination->Flags = source->Flags;
  if (copyNames)
    CopysChars(kSource, __LINE__, &destination->LayerName, source->LayerName);
  else
    FreeText(&destination->LayerName);
  // Copies through the same table that stamps and releases the blocks.
  for (auto [block, code] : PathGraphicBlocks()) CopyReportAttribs(copyNames, settings, &(destination->*block), &(source->*block));
  destination->WarningSymbolHeight = source->WarningSymbolHeight;
  destination->PathMaximumTextHeight = source->PathMaximumTextHeight;
  destination->PathMaximumArrowHeight = source->PathMaximumArrowHeight;
  destination->PathMaximumMaxRadiusLineLength = source->PathMaximumMaxRadiusLineLength;
  return 1;
}

// Releases the contents only; the record stays with its owner and could be filled again with
// CopyPathGraphics.
int32_t ReleasePathGraphics(PathGraphicDetails* graphics) {
  if (!graphics) return 1;
  for (auto [block, code] : PathGraphicBlocks()) ReleaseReportAttribs(&(graphics->*block));
  FreeText(&graphics->LayerName);
  return 1;
}

namespace {

// Calls `visit` with each stored setting of two models side by side, so that
// copying and comparing see the same fields; derived values and list links
// are no settings.
template <typename Model, typename Visit>
void ForEachModelSetting(Model& a, const PathModel& b, Visit visit) {
  // The first model is changeable when copying and const when comparing, hence the template
  // parameter; the second is const in both. A setting left out here would be neither copied nor
  // noticed as a difference.
  visit(a.LimitSteeringMode, b.LimitSteeringMode);
  visit(a.LimitSteeringLockRatePercent, b.LimitSteeringLockRatePercent);
  visit(a.LimitSteeringPercent, b.LimitSteeringPercent);
  visit(a.LimitSteeringAngle, b.LimitSteeringAngle);
  visit(a.LimitSteeringRadius, b.LimitSteeringRadius);
  visit(a.LimitSteeringRadiusBasis, b.LimitSteeringRadiusBasis);
  visit(a.LimitArticMode, b.LimitArticMode);
  visit(a.LimitArticPercent, b.LimitArticPercent);
  visit(a.LimitArticAngle, b.LimitArticAngle);
  visit(a.StorageInterval, b.StorageInterval);
  visit(a.MaxDriveToError, b.MaxDriveToError);
  visit(a.MaxPathSectionLength, b.MaxPathSectionLength);
  visit(a.MaxOverturnAngle, b.MaxOverturnAngle);
  // The settings held per direction, visited for index 0 and 1.
  for (int32_t d = 0; d < 2; ++d) {
    visit(a.Steering[d].SelectedMode, b.Steering[d].SelectedMode);
    visit(a.Steering[d].SpeedInUnits, b.Steering[d].SpeedInUnits);
    visit(a.Steering[d].SpeedUnits, b.Steering[d].SpeedUnits);
    visit(a.Steering[d].LtoLDistanceInUnits, b.Steering[d].LtoLDistanceInUnits);
    visit(a.Steering[d].LtoLUnits, b.Steering[d].LtoLUnits);
    visit(a.UnitOffset[d].PathUnitOffsetType, b.UnitOffset[d].PathUnitOffsetType);
    visit(a.UnitOffset[d].PathUnitNumber, b.UnitOffset[d].PathUnitNumber);
    visit(a.UnitOffset[d].PathUnitOffsetX, b.UnitOffset[d].PathUnitOffsetX);
    visit(a.UnitOffset[d].PathUnitOffsetY, b.UnitOffset[d].PathUnitOffsetY);
    visit(a.UnitOffset[d].PathUnitOffsetZ, b.UnitOffset[d].PathUnitOffsetZ);
    visit(a.UnitOffset[d].PathUnitOffsetLeft, b.UnitOffset[d].PathUnitOffsetLeft);
    visit(a.UnitOffset[d].PathUnitOffsetRight, b.UnitOffset[d].PathUnitOffsetRight);
    visit(a.UnitOffset[d].PathUnitOffsetDirection, b.UnitOffset[d].PathUnitOffsetDirection);
    visit(a.UnitOffset[d].PathUnitOffsetTypePosition, b.UnitOffset[d].PathUnitOffsetTypePosition);
  }
  visit(a.OneOffOverrideFlags, b.OneOffOverrideFlags);
  visit(a.NonDirectionalOverrideFlags, b.NonDirectionalOverrideFlags);
  visit(a.DirectionalOverrideFlags, b.DirectionalOverrideFlags);
  visit(a.ForwardOverrideFlags, b.ForwardOverrideFlags);
  visit(a.ReverseOverrideFlags, b.ReverseOverrideFlags);
  visit(a.FirstParckedUnit, b.FirstParckedUnit);
  visit(a.LimitForDynamics, b.LimitForDynamics);
  visit(a.DynamicsReference, b.DynamicsReference);
  visit(a.DynamicsContext, b.DynamicsContext);
  visit(a.DynamicsFlags, b.DynamicsFlags);
  visit(a.DynamicsSideFrictionFactor, b.DynamicsSideFrictionFactor);
  visit(a.DynamicsSuperElevation, b.DynamicsSuperElevation);
  visit(a.DynamicsMinSpeed, b.DynamicsMinSpeed);
  visit(a.DynamicsMinRadius, b.DynamicsMinRadius);
  visit(a.DynamicsRadiusOffset, b.DynamicsRadiusOffset);
}

}  // namespace

// Copies the settings field by field, so the destination keeps its place in its list, its parent
// and its derived values.
int32_t CopyModelSettings(PathModel* destination, const PathModel* source) {
  if (!destination || !source) return -1;
  if (destination == source) return 1;
  ForEachModelSetting(*destination, *source, [](auto& to, const auto& from) { to = from; });
  // The one-off overrides hold for the model they were given for: a model
  // taken from another of the same path starts without them.
  const void* owner = destination->Header.Parent;
  // With a parent of its own that differs from the source's, or with none, the model keeps the
  // copied overrides. After they are cleared, CompareModelSettings reports a difference if the
  // source had any.
  if (owner && owner == source->Header.Parent) destination->OneOffOverrideFlags = 0;
  return 1;
}

int32_t CompareModelSettings(const PathModel* first, const PathModel* second) {
  // Two null models count as equal, a null and a real one as different.
  if (!first || !second) return first == second ? 1 : 0;
  // Bit for bit: a speed of -0 differs from one of 0, and a setting that is
  // not a number still equals its own copy.
  bool same = true;
  // Comparing per field keeps list links and padding between fields out of the result. Once a
  // difference is found the remaining fields are visited but no longer compared.
  ForEachModelSetting(*first, *second,
                      [&](const auto& a, const auto& b) { same = same && std::memcmp(&a, &b, sizeof a) == 0; });
  return same ? 1 : 0;
}

// Copying is done by plain assignment, so there is nothing here to free; null is accepted.
int32_t ReleaseModelSettings(PathModel*) { return 1; }

// Frees a report record of the old form, the one that CopyOldReportToMainReport reads. That
// function copies texts and attributes, so the old record can be released afterwards.
int32_t ReleaseReportDetails(ReportDetails** report) {
  if (!report || !*report) return 1;
  ReportDetails* releasing = *report;
  // Every text the record owns has to be listed here, as the record has no table of them.
  for (sChar** text : {&releasing->UserLayerName, &releasing->Title, &releasing->Notes, &releasing->ChassisOffsetsText,
                       &releasing->BodyOffsetsText, &releasing->SymbolOffsetsText})
    FreeText(text);
  // The same holds for the attribute blocks, each with its cached outline and two layer names.
  for (ReportAttribDetails* block :
       {&releasing->ChassisAttributes, &releasing->SpacedChassisAttributes, &releasing->TracksAttributes,
        &releasing->TrackEnvelopeAttributes, &releasing->TrackEnvelopeOffset1Attributes,
        &releasing->TrackEnvelopeOffset2Attributes, &releasing->BodyAttributes, &releasing->SpacedBodyAttributes,
        &releasing->LociAttributes, &releasing->EnvelopeAttributes, &releasing->EnvelopeOffset1Attributes,
        &releasing->EnvelopeOffset2Attributes, &releasing->SymbolAttributes, &releasing->SpacedSymbolAttributes})
    ReleaseReportAttribs(block);
  // Unlinked before it is freed, since the links are in the record.
  RemoveFromList(releasing);
  ReleaseMemory(releasing, kSource, __LINE__);
  *report = nullptr;
  return 1;
}

namespace {

// One discrete offset per non-zero entry of an old report's offset list.
void AddLegacyOffsets(SubReport_Header* subReport, const int32_t* offsets) {
  // The first 0 ends the list, even with values behind it: 500, 0, 700 gives one offset.
  for (int32_t i = 0; i < kLegacyOffsets && offsets[i] != 0; ++i) {
    auto* offset = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kSource, __LINE__);
    if (!offset) return;
    offset->DiscreteOffset = offsets[i];
    AddToLList(offset, &subReport->DiscreteOffsets);
  }
  // Brings the list into the form the rest of the code keeps: 300, 100, 300 becomes 100, 300, and
  // negative values are dropped.
  SortSubReportDiscreteOffsetList(subReport);
}

// The envelope of an old report: its flags, attributes and two offsets.
struct LegacyEnvelope {
  // Lets the body envelope and the track envelope, which have different field names in the old
  // record, go through one function. The pointers lead into that record and are used during the
  // call only.
  int32_t Flags;
  const ReportAttribDetails* Attributes;
  int32_t Offset1;
  int32_t Offset1Flags;
  const ReportAttribDetails* Offset1Attributes;
  int32_t Offset2;
  int32_t Offset2Flags;
  const ReportAttribDetails* Offset2Attributes;
};

// The loci attributes come separately because for the chassis they are the old track attributes.
// Hatch angles, spacings and colour factors have no part in this and stay as they are.
void SetLegacyEnvelopes(DrawingSettings* settings, SubReport_Header* subReport, const ReportAttribDetails* loci,
                        const LegacyEnvelope& from) {
  SubReportEnvelopes* to = EnvelopesOf(subReport);
  if (!to) return;
  CopyReportAttribs(1, settings, &to->LociAttributes, loci);
  to->EnvelopeFlags = from.Flags;
  CopyReportAttribs(1, settings, &to->EnvelopeAttributes, from.Attributes);
  to->EnvelopeOffset1 = from.Offset1;
  to->EnvelopeOffset1Flags = from.Offset1Flags;
  CopyReportAttribs(1, settings, &to->EnvelopeOffset1Attributes, from.Offset1Attributes);
  to->EnvelopeOffset2 = from.Offset2;
  to->EnvelopeOffset2Flags = from.Offset2Flags;
  CopyReportAttribs(1, settings, &to->EnvelopeOffset2Attributes, from.Offset2Attributes);
}

}  // namespace

// Turns one old record into three sub-reports and leaves the rest to AddMissingSubReports. A
// sub-report that cannot be made is skipped and the others still follow. The report should have no
// sub-reports yet, because the three are added without a search.
int32_t CopyOldReportToMainReport(DrawingSettings* settings, PathHeader* path, MainReport* report,
                                  const ReportDetails* legacy) {
  if (!report || !legacy) return -1;
  report->ReportNumber = legacy->ReportNumber;
  report->Flags = legacy->Flags;
  CopysChars(kSource, __LINE__, &report->UserLayerName, legacy->UserLayerName);
  CopysChars(kSource, __LINE__, &report->Title, legacy->Title);
  CopysChars(kSource, __LINE__, &report->Notes, legacy->Notes);
  // The old record drew the body, the chassis and the symbols.
  if (SubReport_Header* body = CreateSubReport(report, kSubReportOutlineWithLoci, -2)) {
    // Bit 0 switches a sub-report on, so the body follows the old report as a whole.
    body->Flags = legacy->Flags & 1;
    // The two low bits come from the common flags and join the body's own: common flags 6 and body
    // flags 8 give (6 & 3) | 8 = 10. The spaced outlines below take the 2 alone.
    body->DiscreteOutlineFlags = (legacy->BodyCommonFlags & 3) | legacy->BodyFlags;
    AddLegacyOffsets(body, legacy->BodyOffsets);
    CopyReportAttribs(1, settings, &body->DiscreteOutlineAttributes, &legacy->BodyAttributes);
    body->SpacedOutlineFlags = legacy->BodyCommonFlags & 3;
    body->SpacedOutlineNominalDistance = legacy->SpacedBodyNominalDistance;
    CopyReportAttribs(1, settings, &body->SpacedOutlineAttributes, &legacy->SpacedBodyAttributes);
    SubReportOutlineSet& outlines = OutlinesOf(body)->Plain;
    // The old record has ids only. The unit is a placeholder and the map entry is empty;
    // AddMissingSubReports looks up the entry and corrects the unit once there is a path.
    for (int32_t i = 0; i < kLegacyOutlineIds && legacy->BodyOutlineOMID[i] != 0; ++i)
      AppendOutline(outlines, legacy->BodyOutlineOMID[i], 0, nullptr);
    SetLegacyEnvelopes(settings, body, &legacy->LociAttributes,
                       {legacy->EnvelopeFlags, &legacy->EnvelopeAttributes, legacy->EnvelopeOffset1,
                        legacy->EnvelopeOffset1Flags, &legacy->EnvelopeOffset1Attributes, legacy->EnvelopeOffset2,
                        legacy->EnvelopeOffset2Flags, &legacy->EnvelopeOffset2Attributes});
  }
  // Built like the body, with the chassis fields of the old record and its tracks as loci.
  if (SubReport_Header* chassis = CreateSubReport(report, kSubReportChassis, 0)) {
    chassis->Flags = legacy->Flags & 1;
    chassis->DiscreteOutlineFlags = (legacy->ChassisCommonFlags & 3) | legacy->ChassisFlags;
    AddLegacyOffsets(chassis, legacy->ChassisOffsets);
    CopyReportAttribs(1, settings, &chassis->DiscreteOutlineAttributes, &legacy->ChassisAttributes);
    chassis->SpacedOutlineFlags = legacy->ChassisCommonFlags & 3;
    chassis->SpacedOutlineNominalDistance = legacy->SpacedChassisNominalDistance;
    CopyReportAttribs(1, settings, &chassis->SpacedOutlineAttributes, &legacy->SpacedChassisAttributes);
    // The chassis has one fixed outline id instead of ids from the vehicle, and later steps leave
    // this kind out when they look up or complete outlines.
    AppendOutline(OutlinesOf(chassis)->Plain, kOutlineIdChassis, 0, nullptr);
    SetLegacyEnvelopes(settings, chassis, &legacy->TracksAttributes,
                       {legacy->TrackEnvelopeFlags, &legacy->TrackEnvelopeAttributes, legacy->TrackEnvelopeOffset1,
                        legacy->TrackEnvelopeOffset1Flags, &legacy->TrackEnvelopeOffset1Attributes,
                        legacy->TrackEnvelopeOffset2, legacy->TrackEnvelopeOffset2Flags,
                        &legacy->TrackEnvelopeOffset2Attributes});
  }
  if (SubReport_Header* symbols = CreateSubReport(report, kSubReportSymbols, 0)) {
    symbols->DiscreteOutlineFlags = legacy->SymbolFlags;
    AddLegacyOffsets(symbols, legacy->SymbolOffsets);
    CopyReportAttribs(1, settings, &symbols->DiscreteOutlineAttributes, &legacy->SymbolAttributes);
    symbols->SpacedOutlineFlags = 0;
    symbols->SpacedOutlineNominalDistance = legacy->SpacedSymbolNominalDistance;
    CopyReportAttribs(1, settings, &symbols->SpacedOutlineAttributes, &legacy->SpacedSymbolAttributes);
  }
  // Comes last so that the three above are found as present and not added again from the
  // templates. Its result is -1 before Settings exists, although the report has been filled by
  // then.
  return AddMissingSubReports(settings, path, report);
}

// Prepares the default reports numbered 2 to 4; any other index, and a null report, changes
// nothing. The report is switched off, and each index turns on a different display part of its
// body sub-reports.
int32_t SetDefaultMainReportDisplayFlags(MainReport* report, int32_t index) {
  if (!report || index < 2 || index > 4) return 1;
  report->Flags &= ~1;
  for (auto* subReport = static_cast<SubReport_Header*>(report->SubReports.Head); subReport;
       subReport = NextSubReport(subReport)) {
    // Tested by group alone, so each sub-report for group -2 is treated as a body, whatever its
    // kind.
    const bool body = subReport->ShapeGroupTypeID == -2;
    SubReportEnvelopes* envelopes = EnvelopesOf(subReport);
    if (body) {
      // Index 2 turns on the spaced outlines, 3 sets a flag of the envelope and 4 turns on the
      // first envelope offset. The last two need a kind with envelopes.
      if (index == 2) subReport->SpacedOutlineAttributes.ReportFlags |= 1;
      if (index == 3 && envelopes) envelopes->EnvelopeFlags |= 0x8;
      if (index == 4 && envelopes) envelopes->EnvelopeOffset1Attributes.ReportFlags |= 1;
    }
    // For index 2 and 3 the chassis envelope is turned off; for 4 it stays as it was.
    if (KindOf(subReport) == kSubReportChassis && envelopes && (index == 2 || index == 3))
      envelopes->EnvelopeAttributes.ReportFlags &= ~1;
  }
  return 1;
}

namespace {

// Whether an internal sub-report takes the colours of a default one: the
// outline kinds by their group, service reports by their attribute type,
// the others by kind alone.
bool TakesColoursOf(const SubReport_Header* internal, const SubReport_Header* source) {
  // The kind decides which second field has to agree. Unlike SameSubReport, this also compares the
  // group for kinds outside the outline ones, such as the origin.
  if (KindOf(internal) != KindOf(source)) return false;
  const int32_t kind = KindOf(source);
  if (kind == kSubReportServiceReport)
    return static_cast<const SubReport_ServiceReport*>(internal)->ObjectAttribTypeID ==
           static_cast<const SubReport_ServiceReport*>(source)->ObjectAttribTypeID;
  // Depends on the numeric order of the kinds: it takes in those below the chassis, those above
  // the clearance and the origin.
  if (kind < kSubReportChassis || kind > kSubReportClearance || kind == kSubReportOrigin)
    return internal->ShapeGroupTypeID == source->ShapeGroupTypeID;
  return true;
}

// Takes over the RGB values of both directions and leaves line types, weights, scales and layer
// names alone.
void CopyColours(ReportAttribDetails* to, const ReportAttribDetails* from) {
  to->Attributes[0].RGB = from->Attributes[0].RGB;
  to->Attributes[1].RGB = from->Attributes[1].RGB;
}

}  // namespace

// Carries the user's default colours over to the internal report, for the discrete outlines and
// the envelope itself; spaced outlines, loci and envelope offsets keep theirs.
int32_t CopyDefaultReportColoursToInternalReport() {
  if (!Settings) return 1;
  const MainReport& defaults = Settings->DefaultDrawingSettings.DefaultMainReportSettings;
  for (auto* source = static_cast<SubReport_Header*>(defaults.SubReports.Head); source;
       source = NextSubReport(source)) {
    // The first fitting sub-report of the internal report is taken, so further ones of the same
    // kind and group are not coloured.
    SubReport_Header* target = static_cast<SubReport_Header*>(Settings->InternalReport.SubReports.Head);
    while (target && !TakesColoursOf(target, source)) target = NextSubReport(target);
    // A default without a counterpart is passed over; nothing is added to the internal report.
    if (!target) continue;
    CopyColours(&target->DiscreteOutlineAttributes, &source->DiscreteOutlineAttributes);
    SubReportEnvelopes* to = EnvelopesOf(target);
    const SubReportEnvelopes* from = EnvelopesOf(source);
    // Both have envelopes or neither has, as their kinds are equal.
    if (to && from) CopyColours(&to->EnvelopeAttributes, &from->EnvelopeAttributes);
  }
  return 1;
}

// Works on a plain list of values and writes the result back. For 400, -50, 100, 400 the values
// left are 100 and 400: the first two records take them and the last two are freed.
int32_t SortSubReportDiscreteOffsetList(SubReport_Header* subReport) {
  if (!subReport) return -1;
  // Ascending distances beyond the start, each once; the records are reused
  // in list order and the surplus freed.
  std::vector<int32_t> offsets;
  for (void* record = subReport->DiscreteOffsets.Head; record; record = HeaderOf(record)->Next) {
    const int32_t offset = static_cast<SubReportDiscreteOffset*>(record)->DiscreteOffset;
    // Offsets of 0 and below are dropped here and do not come back, since only the values
    // collected are written.
    if (offset > 0) offsets.push_back(offset);
  }
  std::sort(offsets.begin(), offsets.end());
  // Finds duplicates only next to each other, so the sorting has to come first.
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  size_t index = 0;
  for (void* record = subReport->DiscreteOffsets.Head; record;) {
    // Read before the record may be freed in the second branch.
    void* next = HeaderOf(record)->Next;
    if (index < offsets.size()) {
      static_cast<SubReportDiscreteOffset*>(record)->DiscreteOffset = offsets[index++];
    } else {
      RemoveFromList(record);
      ReleaseMemory(record, kSource, __LINE__);
    }
    record = next;
  }
  return 1;
}

// Replaces the whole set, so a query left empty here is switched off. It has to run before reports
// are copied to a path, as the queries decide what fits the vehicle.
void RegisterReportVehicleQueries(const ReportVehicleQueries& queries) { VehicleQueries() = queries; }

// Fills gaps between the two sets unit by unit. With three units, plain outlines for unit 0 and
// detailed ones for 1 and 2, plain gains 2 and then 1, and detailed gains 0. A unit in both sets
// or in neither is left alone.
void CompleteOutlinesPerUnit(SubReportOutlines* outlines, int32_t units) {
  if (!outlines) return;
  for (int32_t unit = units - 1; unit >= 0; --unit) {
    // Both answers are taken before anything is appended, so the outlines just copied one way are
    // not copied back.
    const bool plain = HasUnit(outlines->Plain, unit);
    const bool detailed = HasUnit(outlines->Detailed, unit);
    if (detailed && !plain) AppendUnit(outlines->Plain, outlines->Detailed, unit);
    if (plain && !detailed) AppendUnit(outlines->Detailed, outlines->Plain, unit);
  }
}

namespace {

// A snapshot of the list for loops that add sub-reports to it or release them: added ones are not
// visited, and releasing one does not break the walk.
std::vector<SubReport_Header*> SubReportsOf(const MainReport* report) {
  std::vector<SubReport_Header*> list;
  for (auto* subReport = static_cast<SubReport_Header*>(report->SubReports.Head); subReport;
       subReport = NextSubReport(subReport))
    list.push_back(subReport);
  return list;
}

// Each id of a set without a map entry gets the entry of the path's library.
void ResolveOutlineIds(PathHeader* path, SubReportOutlineSet& set) {
  const int32_t count = OutlineCount(set);
  for (int32_t i = 0; i < count; ++i)
    if (!set.MapEntry[i]) set.MapEntry[i] = CallService<slot::FindObjectMapStruct>(path->VehicleData, set.OMID[i]);
}

// Gives every outline sub-report the vehicle's shape groups of its group: a
// sub-report with resolved outlines hands each group to the sub-report of
// the group's names (a new one, switched off, when there is none); one
// without takes them all.
void CompleteOutlines(DrawingSettings* settings, PathHeader* path, MainReport* report) {
  const std::vector<ReportShapeGroup> groups = VehicleShapeGroups(path);
  // New sub-reports made below are not in the snapshot, so they are not completed a second time in
  // the same run.
  for (SubReport_Header* subReport : SubReportsOf(report)) {
    const int32_t kind = KindOf(subReport);
    SubReportOutlines* outlines = OutlinesOf(subReport);
    // The chassis has outline tables but is not tied to shape groups.
    if (!outlines || kind == kSubReportChassis) continue;
    // Taken once before the groups are handed out. Asked inside the loop, it would turn true after
    // the first group, and the others would be sent to sub-reports of their own.
    const bool resolved = HasResolvedGroups(outlines);
    for (const ReportShapeGroup& group : groups) {
      // The kinds have to be equal here; the wider rule of DrawsGroup, by which bodies also take
      // detailed bodies, is not applied.
      if (group.Kind != subReport->ShapeGroupTypeID) continue;
      if (!resolved) {
        AppendGroup(outlines, group);
        continue;
      }
      SubReport_Header* target = FindByGroupNames(report, path, kind, subReport->ShapeGroupTypeID, group.Entry);
      if (!target) {
        // The copy has the settings of the sub-report it came from. It is off, so a group that the
        // user had not chosen does not start to show by itself.
        target = AddEmptiedCopy(1, settings, report, subReport);
        if (target) target->Flags &= ~1;
      }
      if (target) AppendGroup(OutlinesOf(target), group);
    }
  }
}

// Whether a sub-report has no place on the path.
bool DoesNotApply(PathHeader* path, const SubReport_Header* subReport) {
  // Tells AddMissingSubReports which sub-reports to release at the end, after the outlines have
  // been completed.
  const int32_t kind = KindOf(subReport);
  if (kind == kSubReportServiceReport) return !ServiceReportApplies(path, subReport);
  if (kind == kSubReportSafetyBox) return !IsAircraft(path);
  const bool drawnPerGroup = kind == kSubReportHeader || kind == kSubReportOutlineWithLoci ||
                             kind == kSubReportOutlineWithoutLoci || kind == kSubReportOrigin;
  // Kinds not drawn per shape group stay on every path, apart from the two tested above.
  if (!drawnPerGroup) return false;
  const bool elevation = subReport->ShapeGroupTypeID == kGroupElevation;
  // Among the kinds drawn per group, a vertical-clearance path keeps elevations alone and any
  // other path drops them.
  if (path->VerticalClearance) return !elevation;
  if (elevation) return true;
  // Outline sub-reports left without a shape group draw nothing.
  const SubReportOutlines* outlines = OutlinesOf(subReport);
  // A kind without outline tables has null here and stays.
  return outlines && OutlineCount(outlines->Plain) == 0 && OutlineCount(outlines->Detailed) == 0;
}

}  // namespace

// Brings a report up to the full set of sub-reports in a fixed order: add from the templates,
// resolve ids, complete outlines, then release what does not apply. Without a path it ends after
// the first step. It needs Settings, where the templates are kept.
int32_t AddMissingSubReports(DrawingSettings* settings, PathHeader* path, MainReport* report) {
  if (!report || !Settings) return -1;
  // Comes before the lookups below, which read the vehicle's object map.
  if (path && path->VehicleData) CallService<slot::ValidateObjectMap>(path->VehicleData);
  for (auto* model = static_cast<const SubReport_Header*>(Settings->DefaultSubReportTemplates.Head); model;
       model = NextSubReport(model)) {
    if (FindMatchingSubReport(report, model)) continue;
    // The two conditions have to agree: on a vertical-clearance path only templates of the
    // elevation group are added, on any other path only the rest. Without a path every unmatched
    // template is added.
    if (path && (model->ShapeGroupTypeID == kGroupElevation) != (path->VerticalClearance != 0)) continue;
    // Added ones start switched off, so the drawing looks as before until the user turns them on.
    if (SubReport_Header* added = AddSubReport(1, settings, report, model)) added->Flags &= ~1;
  }
  if (!path) return 1;
  for (SubReport_Header* subReport : SubReportsOf(report)) {
    const int32_t kind = KindOf(subReport);
    SubReportOutlines* outlines = OutlinesOf(subReport);
    if (!outlines || KeptByEveryPath(kind)) continue;
    // This id marks a set as having no outlines. Clearing both sets makes CompleteOutlines treat
    // the sub-report as open and give it all groups of its kind.
    if (outlines->Plain.OMID[0] == kOutlineIdNone) {
      ClearOutlineSet(outlines->Plain);
      ClearOutlineSet(outlines->Detailed);
      continue;
    }
    // Needed before CompleteOutlines, which decides by the map entries whether a sub-report is
    // already resolved.
    ResolveOutlineIds(path, outlines->Plain);
    ResolveOutlineIds(path, outlines->Detailed);
  }
  CompleteOutlines(settings, path, report);
  // Has to be last: a sub-report whose outlines are empty may have been filled just above, and
  // releasing earlier would lose it. The walk goes over a snapshot, and the release takes the
  // record out of the real list.
  for (SubReport_Header* subReport : SubReportsOf(report))
    if (DoesNotApply(path, subReport)) ReleaseSubReport(&subReport);
  return 1;
}

int32_t ShiftSubReportDiscreteOffsets(PathHeader* path, const sPoint* vector, double distance) {
  if (!path) return 1;
  // The distance is converted with the scale of this path, in which its offsets are measured.
  return ShiftMainReportsDiscreteOffsets(&path->MainReports, PathScale(path), vector, distance);
}

// Picks the graph or profile sub-report to work on and switches it on. It takes one that is still
// off from a report that is on; if there is none, it makes a new report. A repeated call therefore
// moves on to another sub-report instead of returning the one already on.
int32_t SetActiveGraphOrProfileReport(PathHeader* path, int32_t kind) {
  if (!path) return -1;
  MainReport* active = nullptr;
  SubReport_Header* activeSubReport = nullptr;
  // The break below leaves the inner loop only; the test of active ends the outer one.
  for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report && !active;
       report = static_cast<MainReport*>(report->Header.Next)) {
    if (!(report->Flags & 1)) continue;
    for (SubReport_Header* subReport : SubReportsOf(report)) {
      // One that is already on is in use and is passed over.
      if (KindOf(subReport) != kind || (subReport->Flags & 1)) continue;
      subReport->Flags |= 1;
      active = report;
      activeSubReport = subReport;
      break;
    }
  }
  if (!active) {
    // A main report of its own that draws this alone.
    active = AddMainReport(0, path->HostData.DrawingSettings, path, &path->MainReports.Head,
                           &path->MainReports.Tail, nullptr);
    if (!active) return -1;
    // The new report copies its flags from the defaults, so it is switched on here explicitly.
    active->Flags |= 1;
    for (SubReport_Header* subReport : SubReportsOf(active)) {
      // The first sub-report of the kind is turned on and every other one off, including further
      // ones of the same kind. If the defaults have none of the kind, activeSubReport stays null
      // while the report is still made active.
      if (KindOf(subReport) == kind && !activeSubReport) {
        subReport->Flags |= 1;
        activeSubReport = subReport;
      } else {
        subReport->Flags &= ~1;
      }
    }
  }
  // Set before the slot call below, so that the host finds the active report on the path.
  path->ActiveMainReport = active;
  path->ActiveSubReport = activeSubReport;
  // The host makes the layers the report draws on; none without a host.
  CallSlot<slot::CreateReportLayers, int32_t>(path);
  return 1;
}

// Releases the templates one by one and leaves an empty list, so it can be called again or before
// a refill.
int32_t ReleaseDefaultSubReportTemplates() {
  if (!Settings) return 1;
  for (void* record = Settings->DefaultSubReportTemplates.Head; record;) {
    void* next = HeaderOf(record)->Next;
    auto* subReport = static_cast<SubReport_Header*>(record);
    ReleaseSubReport(&subReport);
    record = next;
  }
  Settings->DefaultSubReportTemplates = LinkedList();
  return 1;
}

// Replaces the templates by copies of a report's sub-reports, with layer names and outline ids.
// AddMissingSubReports draws on them later. The source stays unchanged and keeps its own records.
int32_t SetDefaultSubReportTemplates(DrawingSettings* settings, const MainReport* source) {
  if (!Settings || !source) return -1;
  // Happens before copying, so the source must not share records with the templates.
  ReleaseDefaultSubReportTemplates();
  for (auto* from = static_cast<const SubReport_Header*>(source->SubReports.Head); from; from = NextSubReport(from)) {
    // Made without a report, as the templates hang directly in Settings; CreateSubReport would
    // need a main report to add it to.
    SubReport_Header* copy = NewSubReport(KindOf(from), from->ShapeGroupTypeID);
    // A sub-report that cannot be made is left out and the others still follow, with a result of
    // 1.
    if (!copy) continue;
    CopySubReport(1, 1, settings, copy, from);
    AddToLList(copy, &Settings->DefaultSubReportTemplates);
  }
  return 1;
}

// Adapts reports when the start of a path moves: base points shift by the vector, and distances
// along the path shrink by the distance. Either part can be used alone, with a null vector or a
// distance of 0.
int32_t ShiftMainReportsDiscreteOffsets(LinkedList* reports, double drawingScale, const sPoint* vector,
                                        double distance) {
  if (!reports) return 1;
  // A scale of 0 is read as 1, since the distance is divided by it.
  const double scale = drawingScale == 0.0 ? 1.0 : drawingScale;
  // Kept as a double: a cut beyond the range of the offsets removes them all.
  const double cut = std::isfinite(distance) ? std::trunc(distance / scale) : 0.0;
  for (void* report = reports->Head; report; report = HeaderOf(report)->Next) {
    for (auto* subReport = static_cast<SubReport_Header*>(static_cast<MainReport*>(report)->SubReports.Head);
         subReport; subReport = NextSubReport(subReport)) {
      if (vector) {
        double* basePoint = nullptr;
        if (KindOf(subReport) == kSubReportProfile) {
          auto* profile = static_cast<SubReport_Profile*>(subReport);
          // Base points move only with this display flag set; otherwise they are left where they
          // are.
          if (profile->DisplayFlags & 0x8) basePoint = profile->BasePoint;
        } else if (KindOf(subReport) == kSubReportSteeringGraph) {
          auto* graph = static_cast<SubReport_SteeringGraph*>(subReport);
          if (graph->DisplayFlags & 0x8) basePoint = graph->BasePoint;
        }
        if (basePoint) {
          // Subtracted, so a vector of (10, 0, 0) turns a base point x of 25 into 15.
          basePoint[0] -= vector->x;
          basePoint[1] -= vector->y;
          basePoint[2] -= vector->z;
        }
      }
      // With a distance of 0 the loop below would delete offsets of 0 and less, so it is skipped,
      // as it is for a distance that is not finite. The base point has been moved by then.
      if (distance == 0.0 || !std::isfinite(distance)) continue;
      for (void* record = subReport->DiscreteOffsets.Head; record;) {
        // Fetched before the record may be freed below.
        void* next = HeaderOf(record)->Next;
        auto* offset = static_cast<SubReportDiscreteOffset*>(record);
        // A distance of 2500.7 at scale 2 gives a cut of 1250. Offsets 1000 and 1250 are removed,
        // because they lie at or before the new start, and 1300 becomes 50. A negative distance
        // gives a negative cut and makes the offsets larger.
        if (offset->DiscreteOffset > cut) {
          offset->DiscreteOffset = static_cast<int32_t>(offset->DiscreteOffset - cut);
        } else {
          RemoveFromList(record);
          ReleaseMemory(record, kSource, __LINE__);
        }
        record = next;
      }
    }
  }
  return 1;
}
