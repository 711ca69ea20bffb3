#pragma once
// Typed value streams: every record is filed as a fixed sequence of named,
// typed values. A record's reader and writer call one primitive per value in
// the same order; the primitives serve four backends:
//   - the host's DWG and DXF filers, through the value callbacks that the
//     object enabler installs (host/common/HOST_Filers.h);
//   - a raw little-endian byte buffer, refilled from or flushed into the
//     chunks of a data file;
//   - a JSON document (orv::Dom), through the callbacks and navigation of
//     DB_StreamJson.h.
// Keys matter to the JSON backend only.
//
// The status rule: a stream is good while its status is 1. Every primitive
// first returns a status that is not 1 unchanged, reading and writing nothing
// and leaving its output alone (a point read, and a colour read from JSON,
// still store the values collected: zeros). A transfer that fails sets the
// status; the running byte count moves by the value's width all the same, so
// the caller checks the status once at the end.
//
// A primitive chooses its backend as follows: the callback of its value type
// when set; else, reading, the buffer when a refill callback is set and,
// writing, the buffer when BufferSize is not 0; else a reader fails (-1) and
// a writer writes nothing (it only measures).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaldCadEntity.h"
#include "db/DB_JsonDom.h"
#include "lib_dwg.h"
#include "Slots.h"
#include "StructHeader.h"

struct HostFilerPair;
struct StreamBuffer;
struct sChar;

// The data version that this build writes (major 19, minor 0, build 10).
constexpr int32_t kCurrentDataVersion = 190010;
// The program version that this build files in saved-version lists.
constexpr int32_t kCurrentProgramVersion = 1901;

// Unit systems of a JSON stream.
constexpr int32_t kUnitSystemMetricKmh = 1;
constexpr int32_t kUnitSystemMetricMph = 2;
constexpr int32_t kUnitSystemImperial = 3;

// Capacities (characters, terminator included) of the texts that readers
// take.
constexpr int32_t kSCharReadChars = 4096;
constexpr int32_t kDataUnitsChars = 64;

// Reader callbacks. Each returns the new stream status.
using StreamRefillFn = int32_t (*)(ReadStreamDetails* reader);
using ReadLongCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
using ReadShortCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
using ReadDoubleCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, double* value);
using ReadFloatCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, float* value);
// Fills the buffer with at most capacity - 1 characters and a terminator.
using ReadStringCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer,
                                       int32_t capacity);
using ReadByteCallback = int32_t (*)(ReadStreamDetails* reader, const char16_t* key, uint8_t* value);
using ReadObjectIDCallback = int32_t (*)(ReadStreamDetails* reader, CADObjectIdentifier* identifier);

// Writer callbacks.
using WriteLongCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, int32_t value);
using WriteShortCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, int16_t value);
using WriteDoubleCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, double value);
using WriteFloatCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, float value);
using WriteStringCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, const char16_t* text);
using WriteByteCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key, uint8_t value);
using WriteObjectIDCallback = int32_t (*)(WriteStreamDetails* writer, const char16_t* key,
                                          const CADObjectIdentifier* identifier);

// The reading state of one filing. The owner value-initialises it, sets the
// status to 1 and installs one backend.
struct ReadStreamDetails {
  int32_t Status = 0;
  int32_t DataVersion = 0;  // as read; negative for a beta build's data; gates use its absolute value
  int32_t ByteCount = 0;    // what the values read so far occupy
  double DistanceScale = 0;  // 0: none; else distances read are multiplied by it
  HostFilerPair* Filers = nullptr;
  StreamRefillFn Refill = nullptr;  // raw buffer: points the buffer at the next bytes; 1, or the new status
  ReadLongCallback LongCallback = nullptr;
  ReadShortCallback ShortCallback = nullptr;
  ReadDoubleCallback DoubleCallback = nullptr;
  ReadFloatCallback FloatCallback = nullptr;
  ReadStringCallback StringCallback = nullptr;
  ReadByteCallback ByteCallback = nullptr;
  ReadObjectIDCallback ObjectIDCallback = nullptr;
  LinkedList Chunks;                     // data-file body
  StreamBuffer* CurrentChunk = nullptr;  // the chunk the buffer shows
  const uint8_t* BufferStart = nullptr;
  const uint8_t* Cursor = nullptr;
  const uint8_t* BufferEnd = nullptr;  // exclusive
  // JSON.
  orv::Dom Document;
  orv::Dom* CurrentNode = nullptr;
  uint8_t Json = 0;
  int32_t UnitSystem = 0;  // 0 not set, else kUnitSystem...
  // How often each member of an object has been read so far, by object and
  // member position: the k-th read of a key takes its k-th value.
  std::unordered_map<const orv::Dom*, std::vector<uint32_t>> JsonReadCounts;
};

// One open length-prefixed block of a writer.
struct StreamBlock {
  int32_t CountAfterLength;  // running count after the block's length bytes
  uint8_t* LengthBytes[4];   // where those bytes lie
};
constexpr int32_t kMaxStreamBlockDepth = 16;

// The writing state of one filing.
struct WriteStreamDetails {
  int32_t Mode = 0;  // 0 filing into a drawing; non-zero files object identifiers as absent
  int32_t Status = 0;
  int32_t DataVersion = 0;
  int32_t ByteCount = 0;
  double DistanceScale = 0;  // 0: none; else distances are multiplied by it before writing
  StreamBlock Blocks[kMaxStreamBlockDepth] = {};
  int32_t BlockDepth = 0;
  HostFilerPair* Filers = nullptr;
  WriteLongCallback LongCallback = nullptr;
  WriteShortCallback ShortCallback = nullptr;
  WriteDoubleCallback DoubleCallback = nullptr;
  WriteFloatCallback FloatCallback = nullptr;
  WriteStringCallback StringCallback = nullptr;
  WriteByteCallback ByteCallback = nullptr;
  WriteObjectIDCallback ObjectIDCallback = nullptr;
  uint32_t BufferSize = 0;  // 0: no buffer
  uint8_t* BufferStart = nullptr;
  uint8_t* Cursor = nullptr;
  uint8_t* BufferEnd = nullptr;  // BufferStart + BufferSize
  StreamFlushFn Flush = nullptr;
  LinkedList Chunks;
  // JSON.
  orv::Dom Document;
  orv::Dom* CurrentNode = nullptr;
  uint8_t Json = 0;
  int32_t UnitSystem = 0;
};

// The absolute data version of a reader, which every version gate compares.
int64_t StreamVersion(const ReadStreamDetails* reader);

// Buffer writer: InitWriteStreamToBuffer (value-initialises the writer,
// allocates the buffer; -1 when it cannot) and FreeWriteStreamToBuffer
// (flushes what the buffer holds, frees it) are slots 1114 and 1115.

// Raw bytes, without key or count: n bytes from the buffer (refilled as
// needed) / into the buffer (flushed whenever it is full).
int32_t ReadBytesFromStream(ReadStreamDetails* reader, void* out, int32_t n);
int32_t WriteBytesToStream(WriteStreamDetails* writer, const void* bytes, int32_t n);

// Fixed-width values. ReadLongFromStream and WriteLongToStream are slots 1112
// and 1113. An int16 of data of version 503 or less is an int32 whose low 16
// bits are kept; ReadLongAsShortFromStream does that at every version.
int32_t ReadShortFromStream(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
int32_t ReadLongAsShortFromStream(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
int32_t ReadByteFromStream(ReadStreamDetails* reader, const char16_t* key, uint8_t* value);
int32_t ReadBoolFromStream(ReadStreamDetails* reader, const char16_t* key, bool* value);
int32_t ReadFloatFromStream(ReadStreamDetails* reader, const char16_t* key, float* value);
int32_t ReadDoubleFromStream(ReadStreamDetails* reader, const char16_t* key, double* value);
// A double multiplied by the distance scale when that is set and the data is
// of version 100500 or above.
int32_t ReadDistanceFromStream(ReadStreamDetails* reader, const char16_t* key, double* value);
// Three distances; in JSON an array of three under the key.
int32_t ReadPointFromStream(ReadStreamDetails* reader, const char16_t* key, sPoint* point);
// Packed RGB; in JSON an array of red, green and blue.
int32_t ReadColourFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* rgb);

int32_t WriteShortToStream(WriteStreamDetails* writer, const char16_t* key, int16_t value);
int32_t WriteByteToStream(WriteStreamDetails* writer, const char16_t* key, uint8_t value);
int32_t WriteBoolToStream(WriteStreamDetails* writer, const char16_t* key, bool value);
int32_t WriteFloatToStream(WriteStreamDetails* writer, const char16_t* key, float value);
int32_t WriteDoubleToStream(WriteStreamDetails* writer, const char16_t* key, double value);
int32_t WriteDistanceToStream(WriteStreamDetails* writer, const char16_t* key, double value);
int32_t WritePointToStream(WriteStreamDetails* writer, const char16_t* key, const sPoint* point);
int32_t WriteColourToStream(WriteStreamDetails* writer, const char16_t* key, int32_t rgb);

// Quantities: an int32 in internal units in binary; in JSON a value in the
// user unit of the stream's unit system (angles whole degrees, lengths metres
// or feet, speeds km/h or mph, factors and percentages in percent). The read
// primitives set -1 for a null output.
int32_t ReadAngleFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t ReadLengthFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t ReadSpeedFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t ReadFactorFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t ReadPercentFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t WriteAngleToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t WriteLengthToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t WriteSpeedToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t WriteFactorToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t WritePercentToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value);

// "DataUnits" of a JSON stream: the text of the writer's unit system; the
// reader's unit system from the text read (left as it is for an unknown
// text). Outside JSON both do nothing and return 1.
int32_t WriteDataUnitsToStream(WriteStreamDetails* writer, const char16_t* key);
int32_t ReadDataUnitsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* unitSystem);

// Strings. The reader takes at most capacity - 1 characters and a terminator
// (the rest is consumed and dropped, so the stream stays aligned); each
// U+FFB0 read becomes the host's degree code "%%d" while there is room.
int32_t ReadStringFromStream(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity);
int32_t WriteStringToStream(WriteStreamDetails* writer, const char16_t* key, const char16_t* text);
// An sChar of up to 4,095 characters; stored also when the read failed.
int32_t ReadSCharFromStream(ReadStreamDetails* reader, const char16_t* key, sChar** text);
int32_t WriteSCharToStream(WriteStreamDetails* writer, const char16_t* key, const sChar* text);

// Object identifiers: int16 "ID" (72 or 0), in binary int16 "ObjectType",
// then the identity through the identifier callback or as 72 raw bytes. A
// writer of non-zero mode files every identifier as absent. Counts outside
// 0-72 fail. ReadMicroStationCADObjectIDFromStream is slot 1117.
int32_t WriteCADObjectIDToStream(WriteStreamDetails* writer, const char16_t* key,
                                 const CADObjectIdentifier* identifier);
int32_t ReadCADObjectIDFromStream(ReadStreamDetails* reader, const char16_t* key, CADObjectIdentifier* identifier);
// As ReadCADObjectIDFromStream; an untyped identifier of data older than
// 100600 read by the CAD host gets ObjectType 2000.
int32_t ReadTypedCADObjectIDFromStream(ReadStreamDetails* reader, const char16_t* key,
                                       CADObjectIdentifier* identifier);

// Lists of int32 that end in 0. The writer files `current` first (when it
// and `max` are not 0), then the entries of the 0-terminated list that differ
// from it while fewer than `max` values are written, then 0. The reader reads
// up to the 0; it stores at most capacity - 1 values, drops the rest, and
// always ends the list with 0.
int32_t WriteVersionListToStream(WriteStreamDetails* writer, const char16_t* key, const int32_t* list,
                                 int32_t current, int32_t max);
int32_t ReadLongListFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* out, int32_t capacity);

// Helpers shared by the stream code: a double as int32, rounded half away
// from zero (RoundedToInt32) or truncated (TruncatedToInt32); NaN gives 0 and
// values beyond the int32 range saturate.
int32_t RoundedToInt32(double value);
int32_t TruncatedToInt32(double value);
