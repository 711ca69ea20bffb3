#pragma once
// The filing of driving paths: the "Path" record set (slots 1106 and 1107,
// declared in Slots.h) with its parts: the filed spine vehicle, the
// sections, the points, the 3D clearance results, the display record, the
// drive models and the reports. The display record, the model and the
// reports also serve the drawing settings' record set.
//
// A path carries everything needed to draw and drive it again without its
// source library: the spine vehicle by value and a private copy of the
// vehicle's library records. Data of every version from 300 on is read, with
// the defaults and repairs of older forms; the writers file the newest form.
// In JSON no end marks and no trailer are written, and the readers stop where
// the record lists run out.
//
// All follow the status rule of the streams: nothing is done unless the
// status is 1, and the result is the stream's status.
#include <cstdint>

#include "DrawingSettings.h"
#include "Paths.h"
#include "db/DB_Stream.h"
#include "platform/lock.h"
#include "Reports.h"

// The lock that path reads hold: one process-wide, re-entrant section. It
// keeps two path reads from interleaving and guards the scratch through which
// the display record of data below 305 hands its path unit offsets to the
// model read after it.
platform::CriticalSection& PathFilingLock();

// What frees the records a path read replaces (its points, sections, models,
// reports and clearance results, and its vehicle unless it shares it): the
// path records' owner registers it when it loads. Without one only a path
// that holds none of these can be read into.
using PathContentsDropper = int32_t (*)(PathHeader* path);
void RegisterPathContentsDropper(PathContentsDropper dropper);

// The path unit offsets that the display record of data below 305 held, for
// the model read after it in the same path read; false when there are none.
bool TakeLegacyPathUnitOffsets(PathModelUnitOffset offsets[2]);

// The key of a path's main reports (both directions).
inline constexpr const char16_t* kPathMainReportKey = u"MainReportDetails";

// The display record of a path and of the drawing's default path display
// ("Graphics", "DefaultPathGraphicSettings"): a JSON object under the key.
// Line types and layers are resolved in the settings.
int32_t WritePathGraphicDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                        const PathGraphicDetails* graphics);
int32_t ReadPathGraphicDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, PathGraphicDetails* graphics,
                                         DrawingSettings* settings);

// The drive settings of a path ("Path") or of the drawing's default
// ("DefaultModelSettings"); with a path, the model's calculated values follow
// ("Flag" 1), and a path's model filed without them fails the read.
// *recalculate (when given) becomes 1 for data that needs the path
// recalculated. The reader takes the path filing lock.
int32_t WritePathModelToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path,
                               const PathModel* model);
int32_t ReadPathModelFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader* path, PathModel* model,
                                int32_t* recalculate);

// A main report with its sub-reports (binary: each after its
// "SubObjectType", the list ended by 0; JSON: items of the array of each
// kind). The reader replaces the report's sub-reports and then adds every
// default kind it lacks.
int32_t WriteMainReportToStream(WriteStreamDetails* writer, const char16_t* key, const MainReport* report);
int32_t ReadMainReportFromStream(ReadStreamDetails* reader, const char16_t* key, MainReport* report,
                                 DrawingSettings* settings, PathHeader* path);
// One sub-report after its kind (made with its kind already).
int32_t WriteSubReportToStream(WriteStreamDetails* writer, const char16_t* key, const SubReport_Header* subReport);
int32_t ReadSubReportFromStream(ReadStreamDetails* reader, const char16_t* key, SubReport_Header* subReport,
                                DrawingSettings* settings, PathHeader* path);
// The single-record report of old data (struct id 501); read only.
int32_t ReadReportDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, ReportDetails* legacy,
                                    DrawingSettings* settings);

// "ObjectType" 206 and one point; 1 without writing when the path or the
// point is absent. Only the path's first point files its two locations.
int32_t WritePathPointsToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path, PathPoint* point);

// The spine block: "NumberOfSpines" (1 to 1023, else the read fails) and the
// filed SpineVehicle with every unit, flat in the path's record. The reader
// fills the path's spine vehicle, which must be made for the filed unit
// count; *units gives that count first (0 when the block was refused).
int32_t ReadSpineUnitCountFromStream(ReadStreamDetails* reader, int32_t* units);
int32_t ReadSpineVehicleFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader* path);
int32_t WriteSpineVehicleToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path);
// Data below 420 lacks the vehicle's overall length and width: from the
// units' extents, each unit placed at the sum of the rear coupling offsets
// before it.
void SetSpineVehicleOverallSize(SpineVehicle* vehicle);

// The clearance results (records 220 to 223 and 226) are filed by the path
// writer when the path's results are valid, and read with the path.
// Free a unit body with its faces, a ground line with its polylines and
// stretches, and everything a clearance record holds (not the record).
void ReleasePathClearanceUnitBody(PathClearanceUnitBody* body);
void ReleasePathClearanceGroundLine(PathClearanceGroundLine* line);
void ReleasePathClearanceRecords(PathClearanceData* data);
