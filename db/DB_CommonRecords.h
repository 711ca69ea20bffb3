#pragma once
// Groups of values that recur in the record sets of many owners, each with
// one reader and one writer: version data, record headers, users, unit
// references, display attributes, polylines, internal-drawing entity
// attributes, weights, command details, object attributes, optional texts
// and the trailers that close binary record sets. Every reader accepts the
// older layouts of its group by the data version; every writer files the
// newest. All follow the status rule of the streams.
#include <cstdint>

#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Styles.h"
#include "CorvaldCadEntity.h"
#include "db/DB_Records.h"
#include "db/DB_Stream.h"
#include "dwg/DWG_Drawing.h"

struct DrawingSettings;
struct ScalingUnitDetails;

// Version data: "HostDetails" (the running host's description) and the list
// "SavedVersions" with this program first, at most ten versions.
int32_t WriteVersionDataToStream(WriteStreamDetails* writer, const char16_t* key, const VersionData* data);
int32_t ReadVersionDataFromStream(ReadStreamDetails* reader, const char16_t* key, VersionData* data);
// The saved versions in decimal, joined by ","; -1 shows as "Unknown".
void FormatSavedVersionsText(const VersionData* data, char16_t* buffer, int32_t capacity);

// Record headers: the full header of library records and standards (an
// object with the eight texts), the short header of vehicle-library records
// (flat, no texts; data below 504 carried the name and description in it,
// which go to the given outputs when not null), and the record stamp.
int32_t WriteDatabaseRecordHeaderToStream(WriteStreamDetails* writer, const char16_t* key,
                                          const ComponentHeader* header);
int32_t ReadDatabaseRecordHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, ComponentHeader* header);
int32_t WriteClassifiedRecordHeaderToStream(WriteStreamDetails* writer, const char16_t* key,
                                            const ClassifiedHeader* header);
int32_t ReadClassifiedRecordHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, ClassifiedHeader* header,
                                             sChar** name, sChar** description);
int32_t WriteRecordStampToStream(WriteStreamDetails* writer, const char16_t* key, const RecordStamp* header);
int32_t ReadRecordStampFromStream(ReadStreamDetails* reader, const char16_t* key, RecordStamp* header);

// A user: "ObjectType" 114 (binary only), the header "General", the
// password and the access level; a deleted user files nothing. The password
// is filed as its salted hash: a plain password in memory (set by the user,
// or read from an older file) is hashed first and the record keeps the hash,
// so a second filing writes the same salted form. The owners' readers read
// the same sequence and only scramble the text read (ScrambleUserPassword).
int32_t WriteUserToStream(WriteStreamDetails* writer, const char16_t* key, User* user);

// A unit reference: the unit's id (0 for none). Reading gives null for an
// unknown id and for 0.
int32_t WriteUnitToStream(WriteStreamDetails* writer, const char16_t* key, const ScalingUnitDetails* unit);
int32_t ReadUnitFromStream(ReadStreamDetails* reader, const char16_t* key, ScalingUnitDetails** unit);

// Display attributes. Reading resolves the line type in the drawing settings
// (the active system settings' list for null) and clears the line-weight
// pointer.
int32_t WriteDisplayAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                       const EntityAttribDetails* attributes);
int32_t ReadDisplayAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                        EntityAttribDetails* attributes, DrawingSettings* settings);
int32_t WriteNamedDisplayAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                            const NamedEntityAttribDetails* attributes);
int32_t ReadNamedDisplayAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                             NamedEntityAttribDetails* attributes, DrawingSettings* settings);
int32_t WriteReportAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                      const ReportAttribDetails* attributes);
int32_t ReadReportAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                       ReportAttribDetails* attributes, DrawingSettings* settings);

// The attributes of an internal-drawing entity: the layer's LoadedID, the
// "Flags" byte (bits 0-1 colour mode, 2-3 line-type mode, 4-5 line-weight
// mode, 6 imported, 7 a line-type scale other than 1), the colour, line type
// and line weight unless bit 0 is set, the scale when bit 7 is set, and
// "ReactorID". Reading finds the layer and line type by their loaded ids in
// the drawing (left as they are when none matches); data below 675 carries
// the colour group when bit 0 is set, data below 92300 no "ReactorID".
int32_t WriteDwgEntityAttribsToStream(WriteStreamDetails* writer, const char16_t* key, const DwgEntityAttribs* attributes);
int32_t ReadDwgEntityAttribsFromStream(ReadStreamDetails* reader, const char16_t* key, DwgEntityAttribs* attributes,
                                       DwgEntityDrawing* drawing);

// A polyline, filed flat: "Details" (bit 0 closed, 0x100 bulges, 0x200 z per
// vertex, 0x400 one common z that is not 0, 0x800 and 0x1000 user data), the
// common z, "Vertexes" and the vertices. The reader appends to the polyline
// (passed empty).
int32_t WritePLineToStream(WriteStreamDetails* writer, const char16_t* key, const sPLine* pline, bool userData);
int32_t ReadPLineFromStream(ReadStreamDetails* reader, const char16_t* key, sPLine* pline);
// A list of polyline entities (DwgEntityPLine): "Lines" = their number, then
// each polyline. The reader appends one entity per polyline read whole
// (kinds 0 and 834 both mean the polyline entity).
int32_t WriteLinesToStream(WriteStreamDetails* writer, const char16_t* key, const LinkedList* lines);
int32_t ReadLinesFromStream(ReadStreamDetails* reader, const char16_t* key, LinkedList* lines, int32_t kind);

int32_t WriteWeightToStream(WriteStreamDetails* writer, const char16_t* key, const CG* weight);
int32_t ReadWeightFromStream(ReadStreamDetails* reader, const char16_t* key, CG* weight);
int32_t WriteCommandDetailsToStream(WriteStreamDetails* writer, const char16_t* key, const CommandDetails* details);
int32_t ReadCommandDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, CommandDetails* details);
// Object attribute data; the reader frees the texts the data holds and
// zeroes it first. Heights beyond eight are read and dropped.
int32_t WriteObjectAttribToStream(WriteStreamDetails* writer, const char16_t* key, const ObjectAttribData* data);
int32_t ReadObjectAttribFromStream(ReadStreamDetails* reader, const char16_t* key, ObjectAttribData* data);

// A text that data below 302 files with an int32 presence flag first (0: no
// text follows and the sChar is freed).
int32_t ReadOptionalSCharFromStream(ReadStreamDetails* reader, const char16_t* key, sChar** text);

// Trailers: four int32 check values that close a binary record set of a
// kind; JSON record sets carry none. A reader that finds other values logs
// "Data is truncated" (as the given source file, else as this one's) and
// fails with -1.
enum class StreamTrailerKind : int32_t {
  PathOrParkingRow,   // "CheckLong1" ... "CheckLong4"
  Library,            // vehicle library, parking standards, boarding bridges: "CheckLong1" ...
  DrawingSettings,    // "CheckLong1" ...
  Junction,           // "Check[0]" ... "Check[3]"
  AirportStand,       // "Check[0]" ...
  JunctionStandards,  // "check[0]" ... "check[3]"
  InternalDrawing,    // written under the decimal values, read under "CheckLong1" ...
};
int32_t WriteStreamTrailer(WriteStreamDetails* writer, StreamTrailerKind kind);
int32_t ReadStreamTrailer(ReadStreamDetails* reader, StreamTrailerKind kind, const char* source = nullptr);

// Text helpers of the readers.
// In data below 180138, each run of three or more spaces becomes CR LF; 1.
int32_t ConvertSpaceRunsToLineBreaks(ReadStreamDetails* reader, sChar** text);
// Sets the target to the canonical thrust-level name found in a text (the
// group of a shape group filed before 80400, from its name): "Low
// Breakaway", "High Breakaway", "Breakaway", "Idle", "Takeoff" or "".
void NormaliseThrustLevelName(sChar** target, const char16_t* name);
