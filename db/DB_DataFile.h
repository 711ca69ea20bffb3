#pragma once
// The data-file container of libraries, standards, export data and exported
// internal drawings.
//
// A binary data file is a 120-byte header (DataFileHeader) and a body that is
// cut into chunks of 30,720 bytes, each stored as an unsigned 16-bit length
// and that many bytes of zlib data. The XOR, the signed byte sum and the
// length of the whole uncompressed body are in the header. From format 5.04
// on the body is a series of blocks: int32 type (a struct id), int32 length,
// that many bytes; a block of type 0 and length 0 ends it.
//
// Three kinds (parking and junction standards, export data) may instead be a
// UTF-8 JSON document that starts with the byte-order mark.
//
// A reader holds the whole body in memory as a list of chunks (StreamBuffer)
// and takes it through RefillStreamFromChunks; a writer collects its body as
// chunks (AppendStreamChunk is its flush) and WriteDataFile turns them into
// the file. LockCurrentCADDwgDatabasePtr, FreeCurrentCADDwgDatabasePtr and
// the per-kind operations are slots (Slots.h).
#include <cstdint>

#include "StructHeader.h"
#include "db/DB_Stream.h"

constexpr int32_t kDataFileHeaderBytes = 120;
constexpr int32_t kDataFileBannerBytes = 100;
constexpr int32_t kDataFileChunkBytes = 30720;

constexpr int16_t kStructIdStreamBuffer = 11;
constexpr int16_t kStructIdWrittenStreamBuffer = -1;  // chunks made by a writer

// The largest body that a data file may declare (512 MiB): a header asking
// for more is refused before anything is read or inflated.
constexpr int32_t kMaxDataFileBodyBytes = 512 * 1024 * 1024;
// Deflate makes at most about 1,032 bytes of one compressed byte: a body
// declared larger than that many times the bytes that follow the header
// cannot be in the file.
constexpr int64_t kMaxDeflateRatio = 1032;

// The version that this build writes: 19.0, build 10.
constexpr int8_t kDataFileVersionMajor = 19;
constexpr int8_t kDataFileVersionMinor = 0;
constexpr uint8_t kDataFileVersionBuild = 10;

// Compression ids of the header.
constexpr int16_t kDataFileUncompressed = 0;
constexpr int16_t kDataFileLegacyCompression = 1;
constexpr int16_t kDataFileZlib = 2;

// One chunk of a body.
struct StreamBuffer {  // struct id 11, or -1 when a writer made it
  StructHeader Header;
  int32_t Used;  // bytes of Data in use
  uint8_t Data[kDataFileChunkBytes];
};

// The header, as decoded from its little-endian bytes.
struct DataFileHeader {
  char Banner[kDataFileBannerBytes];  // 8-bit text, NUL-terminated
  int8_t VersionMajor;
  int8_t VersionMinor;
  uint8_t VersionBuild;
  uint8_t Zero;
  uint16_t Flags;           // the low 8 bits of a vehicle library's flags word
  int16_t LegacyPathCount;  // export data of 5.03 and older: paths after the settings
  uint8_t Xor;              // of the uncompressed body
  uint8_t Reserved;
  int16_t CompressionID;
  int32_t Sum;     // of the body's bytes, each taken as signed 8-bit
  int32_t Length;  // of the uncompressed body
};

// The version as major x 100 + minor (19.0 is 1900).
int32_t DataFileVersion(const DataFileHeader* header);
void EncodeDataFileHeader(const DataFileHeader* header, uint8_t bytes[kDataFileHeaderBytes]);
void DecodeDataFileHeader(const uint8_t bytes[kDataFileHeaderBytes], DataFileHeader* header);

// The kinds of data file, and the current and legacy banner of each.
enum class DataFileKind : int32_t { VehicleLibrary, ParkingStandard, BoardingBridgeLibrary, JunctionStandard, ExportData };
struct DataFileBanners {
  const char* Current;
  const char* Legacy;
};
const DataFileBanners& DataFileBannersOf(DataFileKind kind);
// Whether the body length that the header declares can be true of a file
// with `following` bytes after its header, and is within `ceiling`: not
// negative, at most the ceiling, and at most the bytes that follow (stored
// as they are) or kMaxDeflateRatio times them (compressed).
bool DataFileBodyLengthFits(const DataFileHeader* header, int64_t following,
                            int64_t ceiling = kMaxDataFileBodyBytes);
// Whether the header's banner is the text: compared within its 100 bytes
// up to the NUL; a banner without a NUL matches nothing.
bool DataFileBannerIs(const DataFileHeader* header, const char* banner);

// Opens a data file for reading: value-initialises the reader (status 1,
// refill RefillStreamFromChunks) and the header, reads and checks the header
// and reads the whole body into the reader's chunks, checking it against the
// header. 1; -14 when the file cannot be opened; -1 for a short header, a
// banner of neither given text, a damaged or empty body, and for a body that
// inflates beyond the header's length. A body length that the file cannot
// hold (DataFileBodyLengthFits) is refused before the body is read, and the
// body is inflated chunk by chunk only as far as the declared length, so
// that memory follows what the file really holds. A file that is not of the
// kind but is a JSON document is parsed into the reader's document and gives
// 1 without chunks (SelectReadStreamFormat decides); a file of under 120
// bytes is refused whatever it holds. The flags (when given): the
// legacy-database flag for an old Jet database, the
// legacy-compression flag for a body in the legacy compression. The caller
// frees the chunks and the document with CloseDataFileReader, also after a
// failure.
int32_t OpenDataFile(ReadStreamDetails* reader, DataFileHeader* header, const char16_t* path,
                     int32_t* legacyDatabase, int32_t* legacyCompression, const char* currentBanner,
                     const char* legacyBanner);
// After OpenDataFile, for the kinds that may be JSON: a status that is not 1
// is returned as it is; a file that starts with the byte-order mark switches
// the reader to its JSON document; otherwise the banner must be one of the
// two (else -1).
int32_t SelectReadStreamFormat(ReadStreamDetails* reader, const DataFileHeader* header, const char* currentBanner,
                               const char* legacyBanner);
// The refill of a data-file reader: the next chunk; at the end of the chunks
// the buffer is cleared and the status becomes -1.
int32_t RefillStreamFromChunks(ReadStreamDetails* reader);
// The body bytes that the reader has not taken yet.
int64_t UnreadDataFileBytes(const ReadStreamDetails* reader);
// Frees the reader's chunks and clears its document.
void CloseDataFileReader(ReadStreamDetails* reader);

// Writes the file of a writer set up by InitWriteStreamToBuffer with a
// 30,720-byte buffer and AppendStreamChunk as its flush (binary), or switched
// to JSON: the end block, the header (banner, version 19.0.10, flags & 0xFF,
// zlib) and the compressed chunks, or the JSON document (tab indents, "\r"
// line ends, 6 decimals, byte-order mark). The file is written under a
// temporary name in the target's folder and replaces the target only when it
// is complete, so a failure leaves an existing target as it was. 1, or the
// failure status (-1 for anything that went wrong while writing). Frees the
// writer's buffer and chunks.
int32_t WriteDataFile(WriteStreamDetails* writer, const char16_t* path, const char* banner, int32_t flags);
// The flush of a data-file writer: the first `count` bytes of the buffer
// become a new chunk; the length bytes of open blocks among them move with
// them. The writer's status, or -1 when no chunk could be had.
int32_t AppendStreamChunk(WriteStreamDetails* writer, int32_t count);

// Blocks of a binary writer (nothing in JSON): int32 type ("MarkerID") and
// four length bytes ("Byte") that EndStreamBlock fills with the count of the
// bytes written since; blocks nest up to 16 deep (a 17th sets -1). In a
// writer without a byte buffer the length stays 0. BeginStreamBlockNoID
// writes only the length.
int32_t BeginStreamBlock(WriteStreamDetails* writer, int32_t blockType);
int32_t BeginStreamBlockNoID(WriteStreamDetails* writer);
int32_t EndStreamBlock(WriteStreamDetails* writer);
