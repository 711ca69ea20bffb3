#pragma once
// The draw dispatcher of a driving path: its own items, then every enabled
// main report with its sub-reports, or, while the path is dragged, the
// sub-reports of the system's internal report. Each sub-report resolves the
// vehicle's shape groups it shows, gets its outline model (built once per
// attribute block and reused while nothing it depends on changed) and hands
// each drawing pass to the outline placement.
//
// ProcessReports and ProcessSubReport are slot services (Slots.h). Every
// routine returns 1 to go on, 0 once the drawing was aborted, and any other
// result of a pass or a sink unchanged.
#include <cstdint>

#include "DoFuncData.h"

struct MainReport;
struct PathHeader;
struct ShapeOutlineExtents;
struct SubReport_Header;

// OutputMask bits of the draw context.
constexpr int32_t kOutputPathLine = 0x1;     // path line, errored path, warning symbols, maxima
constexpr int32_t kOutputPathMarkers = 0x2;  // tow lines, section and model markers, nose
constexpr int32_t kOutputEnvelopes = 0x4;
constexpr int32_t kOutputDiscrete = 0x8;
constexpr int32_t kOutputGraphs = 0x10;  // graph, profile and clearance sub-reports
constexpr int32_t kOutputLoci = 0x20;
constexpr int32_t kOutputSpaced = 0x40;
constexpr int32_t kOutputAll = 0x7f;
constexpr int32_t kOutputReports = 0x7c;  // what sub-reports draw

// The value of a path's outline-value code while the user-interface module's
// hook draws it.
constexpr int16_t kOutlineValueReentry = 1234;

// Draws one main report: every sub-report in order (draw-all clear), or only
// `single` with draw-all set. Nothing unless draw-all is set or the report
// is enabled.
int32_t ProcessMainReport(DoFuncData* context, int32_t drawAll, MainReport* report, SubReport_Header* single);

// Builds (or reuses) the outline model of the attribute block in the
// context's Attributes for the sub-report; the model's extents are merged
// into `extents` when given. 1.
int32_t BuildSubReportOutline(DoFuncData* context, ShapeOutlineExtents* extents, SubReport_Header* subReport,
                              int32_t outlineFlags, int32_t calculation);

// The order key of a sub-report among its sisters: a lower key is drawn
// beneath.
int32_t GetSubReportZOrderKey(const SubReport_Header* subReport);

// The highest draw order of the vehicle's shape groups that an outline
// sub-report (kinds 506 and 507) shows; 0 for other kinds.
int32_t GetSubReportDrawOrder(DoFuncData* context, SubReport_Header* subReport);

// Whether the path's vehicle has a shape group of the given type.
bool VehicleHasShapeGroup(PathHeader* path, int32_t groupType);
