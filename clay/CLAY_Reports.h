#pragma once
// Report operations without a slot of their own; the report records are in
// Reports.h, the slot services (AddMainReport, CreateSubReport,
// ReleaseSubReport ...) are declared in Slots.h.
#include <cstdint>
#include <vector>

#include "Reports.h"

struct DrawingSettings;
struct LibraryFileDetails;
struct PathHeader;
struct sPoint;

// One shape group of a path's vehicle, as the outline tables of the
// sub-reports name it.
struct ReportShapeGroup {
  int32_t UnitIndex;  // the 0-based unit that carries it
  int32_t Kind;       // the shape-group type
  int32_t OMID;
  ObjectMapEntry* Entry;
};

// What the report records ask of a path's vehicle, answered by the module
// that builds vehicles from the library (it registers the answers when it
// starts). Unregistered, a vehicle has no shape groups and no attributes and
// is no aircraft.
struct ReportVehicleQueries {
  // 1 when the vehicle is an aircraft.
  int32_t (*IsAircraft)(PathHeader* path);
  // 1 when a unit of the vehicle carries an object attribute whose type id,
  // or that id divided by 100, is the given id.
  int32_t (*CarriesObjectAttribute)(PathHeader* path, int32_t attribTypeId);
  // The shape groups of every unit (units in their order, each unit's groups
  // in child order), appended to the list.
  void (*ShapeGroups)(PathHeader* path, std::vector<ReportShapeGroup>* groups);
  // 1 when two shape groups have the same name and group name, letter case
  // aside.
  int32_t (*SameShapeGroupNames)(PathHeader* path, const ObjectMapEntry* a, const ObjectMapEntry* b);
};
// Registers the answers; a later registration replaces them.
void RegisterReportVehicleQueries(const ReportVehicleQueries& queries);

// The number of ids in use in an outline set: up to its first 0, at most
// kOutlineTableUsed.
int32_t OutlineCount(const SubReportOutlineSet& set);
// Appends one outline to a set; nothing when the set is full (its last entry
// always stays 0).
void AppendOutline(SubReportOutlineSet& set, int32_t omid, int32_t unitIndex, ObjectMapEntry* entry);
// Completes the plain and detailed outlines from each other unit by unit,
// from the last of `units` to the first: a unit that only one of the two sets
// draws gets the same outlines in the other.
void CompleteOutlinesPerUnit(SubReportOutlines* outlines, int32_t units);

// The twelve graph blocks of a steering graph, in declared order.
constexpr int32_t kSteeringGraphBlockCount = 12;
EntityAttribDetails* SteeringGraphBlocks(SubReport_SteeringGraph* graph, int32_t index);

// The loci and envelopes of a sub-report of kind 506 or 508; null otherwise.
SubReportEnvelopes* EnvelopesOf(SubReport_Header* subReport);
// The outline ids of a sub-report of kind 506, 507, 508 or 511; null
// otherwise.
SubReportOutlines* OutlinesOf(SubReport_Header* subReport);
const SubReportOutlines* OutlinesOf(const SubReport_Header* subReport);

// Copies the source's number, flags and texts (the layer name only with
// copyNames) and its sub-reports into the destination. Without a path every
// sub-report that the destination lacks is added; with a path only those
// that apply to it, the outline sub-reports resolved against its vehicle.
// Returns 1, -1 without a destination or source.
int32_t CopyMainReport(int32_t copyNames, DrawingSettings* settings, PathHeader* path, MainReport* destination,
                       const MainReport* source);
// Frees the sub-reports and the three texts of a main report that is not
// freed itself (one embedded in another record); 1.
int32_t ReleaseMainReportContents(MainReport* report);
// Fills both attribute sets of a block: report flags, the standard line type,
// scale, line weight, and a colour number for each direction; 1.
int32_t SetReportAttribDefaults(DrawingSettings* settings, ReportAttribDetails* block, int32_t reportFlags,
                                int32_t lineTypeStandardId, int32_t scale, int32_t lineWeightId, int32_t colour1,
                                int32_t colour2);
// Adds one service sub-report (514) for an attribute type to each report:
// switched off in the first, on in the second, its circles 5 m to 15 m; the
// outlines drawn in the first colour number, the spaced outlines (off) in
// the second; 1.
int32_t AddDefaultServiceSubReports(DrawingSettings* settings, MainReport* first, MainReport* second,
                                    int32_t attribTypeId, int32_t colour1, int32_t colour2);
// Frees what a block holds (its cached outline and both layer names); 1.
int32_t ReleaseReportAttribs(ReportAttribDetails* block);
// Frees every cached envelope line of a list (each line's vertices first)
// and empties the list; 1.
int32_t ReleaseCachedEnvelopeLines(LinkedList* lines);
// Replaces the global record's sub-report templates by a copy of every
// sub-report of a report (the default report at start-up); 1.
int32_t SetDefaultSubReportTemplates(DrawingSettings* settings, const MainReport* source);
// Frees the sub-report templates; 1.
int32_t ReleaseDefaultSubReportTemplates();
// ShiftMainReportsDiscreteOffsets over the main reports of a path, at the
// path's drawing scale; 1.
int32_t ShiftSubReportDiscreteOffsets(PathHeader* path, const sPoint* vector, double distance);
// Moves the discrete offsets of every sub-report of a list of main reports
// when the start of their path is cut back by `distance` (internal units
// along the path; offsets are kept divided by the drawing scale, 0 counting
// as 1): those beyond the cut come nearer by it, the others go. With a vector
// the profiles and steering graphs placed relative to the path (DisplayFlags
// 0x8) move by minus it. 1.
int32_t ShiftMainReportsDiscreteOffsets(LinkedList* reports, double drawingScale, const sPoint* vector,
                                        double distance);
// Frees a legacy report with its texts and clears the pointer; 1.
int32_t ReleaseReportDetails(ReportDetails** report);
// Gives the default main report number `index` (1-4, in the order of the
// four built-in reports: body and chassis envelopes, spaced vehicle outlines,
// hatched body envelope, clearance envelope) its display flags: reports 2-4
// are switched off; report 2 shows the spaced outlines of the body (outline
// group -2) and hides the chassis envelope, report 3 hatches the body
// envelope and hides the chassis envelope, report 4 shows the first envelope
// offset of the body. Report 1 keeps what it copied. 1.
int32_t SetDefaultMainReportDisplayFlags(MainReport* report, int32_t index);
