#pragma once
// Report operations without a slot of their own; the report records are in
// Reports.h, the slot services (AddMainReport, CreateSubReport,
// ReleaseSubReport ...) are declared in Slots.h.
#include <cstdint>

#include "Reports.h"

struct DrawingSettings;
struct PathHeader;

// The twelve graph blocks of a steering graph, in declared order.
constexpr int32_t kSteeringGraphBlockCount = 12;
EntityAttribDetails* SteeringGraphBlocks(SubReport_SteeringGraph* graph, int32_t index);

// The loci and envelopes of a sub-report of kind 506 or 508; null otherwise.
SubReportEnvelopes* EnvelopesOf(SubReport_Header* subReport);

// Copies the source's number, flags, texts (the layer name only with
// copyNames) and every sub-report that the destination lacks; 1.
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
// switched off in the first, on in the second; 1.
int32_t AddDefaultServiceSubReports(DrawingSettings* settings, MainReport* first, MainReport* second,
                                    int32_t attribTypeId, int32_t distance1, int32_t distance2);
// Frees what a block holds (its cached outline and both layer names); 1.
int32_t ReleaseReportAttribs(ReportAttribDetails* block);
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
