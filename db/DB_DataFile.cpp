// The data-file container: header, chunked body, blocks, and recognising a
// file's kind and form.
#include "db/DB_DataFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Utilities.h"
#include "db/DB_JsonText.h"
#include "db/DB_StreamJson.h"
#include "platform/binaryfile.h"
#include "platform/files.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_DataFile";

// Format versions (major x 100 + minor).
constexpr int32_t kFirstVersionWithCompression = 502;

// The UTF-8 byte order mark. SelectReadStreamFormat takes a file that begins with it for JSON
// text.
constexpr uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
// Kept in lower case because IsJetDatabase lowers the file's letters before comparing. It covers
// bytes 4 to 18 of the file.
constexpr char kJetSignature[] = "standard jet db";
constexpr int32_t kJetSignatureOffset = 4;
constexpr int32_t kJetSignatureLength = 15;

// DataFileBannersOf indexes this table with the kind's numeric value, so the rows must stay in the
// order of DataFileKind. DataFileBannerIs compares the whole text, line break included, so
// changing one character makes existing files of that kind unrecognisable.
const DataFileBanners kBanners[] = {
    {"Brindel Pathora Vehicle Library File.\n Brindel, Inc.", "Swepton Vehicle Library File.\n Corvald Ltd."},
    {"Brindel Pathora Parking Standard File.\n Brindel, Inc.", "Swepton Parking Standard File.\n Corvald Ltd."},
    {"Brindel Pathora Boarding Bridge Library File.\n Brindel, Inc.",
     "Swepton Boarding Bridge Library File.\n Corvald Ltd."},
    {"Brindel Pathora Junction Standard File.\n Brindel, Inc.", "Swepton Junction Standard File.\n Corvald Ltd."},
    {"Brindel Pathora Export Data File.\n Brindel, Inc.", "Swepton Export Data File.\n Corvald Ltd."},
};

// The 16-bit and 32-bit helpers store the low byte first whatever the host's byte order: the bytes
// 34 12 (hex) read as 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift. A top byte of 0x80 or more shifted by 24 as
  // a signed int would not fit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool StartsWithByteOrderMark(const uint8_t* bytes, int64_t count) {
  return count >= 3 && std::memcmp(bytes, kByteOrderMark, 3) == 0;
}

// Reads up to byte 18 without a length check, so the caller must have that many bytes.
// OpenDataFile calls it only after a full header has been read.
bool IsJetDatabase(const uint8_t* bytes) {
  for (int32_t i = 0; i < kJetSignatureLength; ++i) {
    char c = static_cast<char>(bytes[kJetSignatureOffset + i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kJetSignature[i]) return false;
  }
  return true;
}

// Reads until n bytes are had or the file ends: the count, -1 on an error.
int64_t ReadFully(platform::BinaryFile& file, void* buffer, int64_t n) {
  // One Read may deliver less than was asked, so the loop goes on from where it stopped. A short
  // count at the end of the file is no error here; callers compare it with what they need.
  int64_t got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (got < n) {
    const int64_t step = file.Read(out + got, n - got);
    if (step < 0) return -1;
    if (step == 0) break;
    got += step;
  }
  return got;
}

StreamBuffer* NextChunk(const StreamBuffer* chunk) { return static_cast<StreamBuffer*>(chunk->Header.Next); }
StreamBuffer* FirstChunk(const LinkedList& chunks) { return static_cast<StreamBuffer*>(chunks.Head); }

void ReleaseChunks(LinkedList* chunks) {
  ReleaseListMemory(chunks->Head, nullptr, kSource, __LINE__);
  *chunks = LinkedList();
}

// The three checks of a body.
struct BodyChecks {
  uint8_t Xor = 0;
  uint32_t Sum = 0;  // wraps like the signed 32-bit sum it stands for
  int64_t Length = 0;
};
// Works on the uncompressed bytes of the chunks. Writer and reader both use it, so a change here
// makes files written earlier fail their checks.
BodyChecks CheckChunks(const LinkedList& chunks) {
  BodyChecks checks;
  for (const StreamBuffer* chunk = FirstChunk(chunks); chunk; chunk = NextChunk(chunk)) {
    for (int32_t i = 0; i < chunk->Used; ++i) {
      checks.Xor ^= chunk->Data[i];
      // Each byte counts as signed, so 0xFF adds -1: the bytes FF 02 give a sum of 1 and an Xor of
      // 0xFD. The unsigned total makes the wrap well defined.
      checks.Sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(chunk->Data[i])));
    }
    checks.Length += chunk->Used;
  }
  return checks;
}

int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}

// The compression field counts only from version 502 on (major 5, minor 2). A header of 5.01 gives
// 501, and its body is read as uncompressed whatever the field holds.
int16_t CompressionOf(const DataFileHeader& header) {
  return DataFileVersion(&header) < kFirstVersionWithCompression ? kDataFileUncompressed : header.CompressionID;
}

// Reads the body into chunks; the reader's status tells how it went.
void ReadBody(ReadStreamDetails* reader, platform::BinaryFile& file, const DataFileHeader& header,
              int32_t* legacyCompression) {
  const int16_t compression = CompressionOf(header);
  // A length that the file cannot hold is refused before a byte is inflated.
  const int64_t size = file.Size();
  // The header has already been read, so its size is taken off to get the bytes left for the body.
  // Fail sets the status, and the loop below is then never entered.
  if (size < 0 || !DataFileBodyLengthFits(&header, size - kDataFileHeaderBytes)) Fail(reader);
  std::vector<uint8_t> input;
  // Holds one stored chunk at most, which is why a larger stored count is refused before the read
  // below.
  if (compression != kDataFileUncompressed) input.resize(kDataFileChunkBytes);
  int64_t total = 0;
  while (reader->Status == 1) {
    int32_t stored = 0;
    if (compression != kDataFileUncompressed) {
      uint8_t length[2];
      const int64_t got = ReadFully(file, length, 2);
      // The end of the file is acceptable only here, between two chunks. A single byte instead of
      // two means that the file was cut inside a length.
      if (got == 0) break;  // the end of the file
      if (got != 2) {
        Fail(reader);
        break;
      }
      // Bit 15 marks a legacy chunk stored as it is; its count is in the low
      // 15 bits, which could exceed a chunk.
      stored = Get16(length) & 0x7FFF;
      if (stored > kDataFileChunkBytes) {
        Fail(reader);
        break;
      }
    }
    auto* chunk = AllocateRecord<StreamBuffer>(kStructIdStreamBuffer, kSource, __LINE__);
    if (!chunk) {
      Fail(reader);
      break;
    }
    if (compression == kDataFileUncompressed) {
      // An uncompressed body has no length fields and is simply cut into full chunks. When its
      // size is an exact multiple of a chunk, the last pass reads nothing and frees the chunk it
      // had just allocated.
      const int64_t got = ReadFully(file, chunk->Data, kDataFileChunkBytes);
      if (got <= 0) {
        ReleaseMemory(chunk, kSource, __LINE__);
        if (got < 0) Fail(reader);
        break;
      }
      chunk->Used = static_cast<int32_t>(got);
    } else {
      const int64_t got = ReadFully(file, input.data(), stored);
      // Goes in as the room in the chunk and comes back as the number of bytes produced.
      int32_t produced = kDataFileChunkBytes;
      if (got < 0 ||
          DecompressMemory(compression, input.data(), static_cast<int32_t>(got), chunk->Data, &produced) != 1 ||
          produced <= 0) {
        ReleaseMemory(chunk, kSource, __LINE__);
        Fail(reader);
        break;
      }
      chunk->Used = produced;
    }
    // A small file cannot make the reader hold more than the header says.
    total += chunk->Used;
    if (total > header.Length) {
      ReleaseMemory(chunk, kSource, __LINE__);
      Fail(reader);
      break;
    }
    // A chunk joins the list only after passing its checks, so the failure paths above free it
    // themselves. Chunks linked earlier are released by OpenDataFile.
    AddToLList(chunk, &reader->Chunks);
    // A chunk that is not full ends the body, and later bytes of the file are not read. A writer
    // must therefore fill every chunk but the last, or the length check in OpenDataFile fails.
    if (chunk->Used != kDataFileChunkBytes) break;
  }
  // Set for any failure in a body with legacy compression, a refused length or a cut file
  // included, so the caller can tell this case from other unreadable files.
  if (reader->Status != 1 && compression == kDataFileLegacyCompression && legacyCompression)
    *legacyCompression = 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header and banners

int32_t DataFileVersion(const DataFileHeader* header) {
  return header ? header->VersionMajor * 100 + header->VersionMinor : 0;
}

// Fields are placed byte by byte, so the file does not depend on struct padding or host byte
// order. The offsets must agree with DecodeDataFileHeader; the last field fills bytes 116 to 119.
// Bytes that no field covers stay zero.
void EncodeDataFileHeader(const DataFileHeader* header, uint8_t bytes[kDataFileHeaderBytes]) {
  std::memset(bytes, 0, kDataFileHeaderBytes);
  std::memcpy(bytes, header->Banner, kDataFileBannerBytes);
  bytes[100] = static_cast<uint8_t>(header->VersionMajor);
  bytes[101] = static_cast<uint8_t>(header->VersionMinor);
  bytes[102] = header->VersionBuild;
  bytes[103] = header->Zero;
  Put16(bytes + 104, header->Flags);
  Put16(bytes + 106, static_cast<uint16_t>(header->LegacyPathCount));
  bytes[108] = header->Xor;
  bytes[109] = header->Reserved;
  Put16(bytes + 110, static_cast<uint16_t>(header->CompressionID));
  Put32(bytes + 112, static_cast<uint32_t>(header->Sum));
  Put32(bytes + 116, static_cast<uint32_t>(header->Length));
}

// The banner is copied as it comes and may lack a terminating zero, so it must be compared through
// DataFileBannerIs.
void DecodeDataFileHeader(const uint8_t bytes[kDataFileHeaderBytes], DataFileHeader* header) {
  std::memcpy(header->Banner, bytes, kDataFileBannerBytes);
  header->VersionMajor = static_cast<int8_t>(bytes[100]);
  header->VersionMinor = static_cast<int8_t>(bytes[101]);
  header->VersionBuild = bytes[102];
  header->Zero = bytes[103];
  header->Flags = Get16(bytes + 104);
  header->LegacyPathCount = static_cast<int16_t>(Get16(bytes + 106));
  header->Xor = bytes[108];
  header->Reserved = bytes[109];
  header->CompressionID = static_cast<int16_t>(Get16(bytes + 110));
  header->Sum = static_cast<int32_t>(Get32(bytes + 112));
  header->Length = static_cast<int32_t>(Get32(bytes + 116));
}

// The kind is used as an index without a range check, so it must be one that has a row in the
// table.
const DataFileBanners& DataFileBannersOf(DataFileKind kind) { return kBanners[static_cast<int32_t>(kind)]; }

bool DataFileBodyLengthFits(const DataFileHeader* header, int64_t following, int64_t ceiling) {
  if (!header || header->Length < 0 || header->Length > ceiling || following < 0) return false;
  // The most that one stored byte can become. An uncompressed header claiming 5000 bytes needs
  // 5000 bytes after it; a compressed one may claim up to kMaxDeflateRatio times what follows. The
  // product is 64-bit, so it does not wrap at 32 bits.
  const int64_t ratio = CompressionOf(*header) == kDataFileUncompressed ? 1 : kMaxDeflateRatio;
  return header->Length <= following * ratio;
}

bool DataFileBannerIs(const DataFileHeader* header, const char* banner) {
  if (!header || !banner) return false;
  // strcmp needs a terminator inside the banner field. Bytes from a foreign file may have none,
  // and the comparison would then run into the fields behind it.
  const void* end = std::memchr(header->Banner, 0, kDataFileBannerBytes);
  if (!end) return false;
  return std::strcmp(header->Banner, banner) == 0;
}

// ---------------------------------------------------------------------------
// Reading

int32_t OpenDataFile(ReadStreamDetails* reader, DataFileHeader* header, const char16_t* path,
                     int32_t* legacyDatabase, int32_t* legacyCompression, const char* currentBanner,
                     const char* legacyBanner) {
  if (legacyCompression) *legacyCompression = 0;
  if (!reader) return -1;
  DataFileHeader local{};
  // The header is needed for the checks below even when the caller does not want it back.
  if (!header) header = &local;
  *header = DataFileHeader{};
  *reader = ReadStreamDetails{};
  reader->Status = 1;
  // No chunk is current yet, so the first refill starts at the head of the chunk list.
  reader->Refill = RefillStreamFromChunks;

  platform::BinaryFile file = platform::BinaryFile::OpenForReading(path ? path : u"");
  if (!file.IsOpen()) {
    reader->Status = kStatusCannotOpen;
    return kStatusCannotOpen;
  }
  uint8_t bytes[kDataFileHeaderBytes] = {};
  // Every file, a JSON document included, holds at least a header's bytes.
  if (ReadFully(file, bytes, kDataFileHeaderBytes) != kDataFileHeaderBytes) return Fail(reader);
  DecodeDataFileHeader(bytes, header);

  // Without a banner to look for, any header is taken.
  const bool kindGiven = currentBanner && currentBanner[0];
  // No known banner: the file is tried as a JSON document, then as a Jet database. On JSON success
  // the header still holds the first bytes of the text, which is where SelectReadStreamFormat
  // looks for the byte order mark.
  if (kindGiven && !DataFileBannerIs(header, currentBanner) && !DataFileBannerIs(header, legacyBanner)) {
    file.Close();
    if (reader->Document.FromJsonFile(path)) return 1;
    reader->Document = orv::Dom();
    // The flag is only ever set here, not cleared, so the caller must start it at 0. The open
    // still fails; the flag tells the caller why.
    if (legacyDatabase && IsJetDatabase(bytes)) *legacyDatabase = 1;
    return Fail(reader);
  }

  ReadBody(reader, file, *header, legacyCompression);
  file.Close();
  if (reader->Status != 1) {
    ReleaseChunks(&reader->Chunks);
    return reader->Status;
  }
  const BodyChecks checks = CheckChunks(reader->Chunks);
  // An empty body is refused even if its checks agree. After any mismatch the chunks are released,
  // so a failed open leaves no data to read.
  if (checks.Length == 0 || checks.Xor != header->Xor || static_cast<int32_t>(checks.Sum) != header->Sum ||
      checks.Length != header->Length) {
    ReleaseChunks(&reader->Chunks);
    return Fail(reader);
  }
  return 1;
}

// Meant to follow OpenDataFile, whose status it passes on when that failed. A header that was
// accepted there without a banner to look for is still refused here unless it matches one of these
// banners or starts with the byte order mark.
int32_t SelectReadStreamFormat(ReadStreamDetails* reader, const DataFileHeader* header, const char* currentBanner,
                               const char* legacyBanner) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!header) return Fail(reader);
  if (StartsWithByteOrderMark(reinterpret_cast<const uint8_t*>(header->Banner), kDataFileBannerBytes)) {
    SetReadStreamToJson(reader);
    return 1;
  }
  if (DataFileBannerIs(header, currentBanner) || DataFileBannerIs(header, legacyBanner)) return 1;
  return Fail(reader);
}

int32_t RefillStreamFromChunks(ReadStreamDetails* reader) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  StreamBuffer* next = reader->CurrentChunk ? NextChunk(reader->CurrentChunk) : FirstChunk(reader->Chunks);
  reader->CurrentChunk = next;
  // Running out of chunks is a failure, not a quiet end: the status becomes -1 and later refills
  // return it. The pointers are cleared so that nothing is read from the last chunk again.
  if (!next) {
    reader->BufferStart = reader->Cursor = reader->BufferEnd = nullptr;
    return Fail(reader);
  }
  reader->BufferStart = reader->Cursor = next->Data;
  reader->BufferEnd = next->Data + next->Used;
  return 1;
}

int64_t UnreadDataFileBytes(const ReadStreamDetails* reader) {
  if (!reader) return 0;
  // Adds what is left of the current chunk to all chunks behind it: 10 unread bytes and one
  // further chunk of 300 give 310. Before the first refill every chunk counts.
  int64_t unread = reader->Cursor && reader->BufferEnd > reader->Cursor ? reader->BufferEnd - reader->Cursor : 0;
  const StreamBuffer* chunk = reader->CurrentChunk ? NextChunk(reader->CurrentChunk) : FirstChunk(reader->Chunks);
  for (; chunk; chunk = NextChunk(chunk)) unread += chunk->Used;
  return unread;
}

void CloseDataFileReader(ReadStreamDetails* reader) {
  if (!reader) return;
  // These pointers lead into the chunks, so they are cleared along with them. The status is left
  // as it was.
  reader->BufferStart = reader->Cursor = reader->BufferEnd = nullptr;
  reader->CurrentChunk = nullptr;
  ReleaseChunks(&reader->Chunks);
  reader->CurrentNode = nullptr;
  reader->JsonReadCounts.clear();
  reader->Document = orv::Dom();
}

// ---------------------------------------------------------------------------
// Writing

int32_t AppendStreamChunk(WriteStreamDetails* writer, int32_t count) {
  if (!writer) return -1;
  if (count < 0 || count > kDataFileChunkBytes || !writer->BufferStart) {
    writer->Status = -1;
    return -1;
  }
  auto* chunk = AllocateRecord<StreamBuffer>(kStructIdWrittenStreamBuffer, kSource, __LINE__);
  if (!chunk) {
    writer->Status = -1;
    return -1;
  }
  // The bytes are copied, so the buffer can be filled again; resetting its cursor is left to the
  // caller. A count of 0 is allowed and gives an empty chunk, which WriteChunks skips.
  std::memcpy(chunk->Data, writer->BufferStart, static_cast<size_t>(count));
  chunk->Used = count;
  AddToLList(chunk, &writer->Chunks);
  // Length bytes of open blocks that leave the buffer now are filled in
  // where they went.
  const uintptr_t start = reinterpret_cast<uintptr_t>(writer->BufferStart);
  for (int32_t depth = 0; depth < writer->BlockDepth; ++depth) {
    // The four length bytes of a block are followed one by one because a chunk border may fall
    // between them. A byte at offset 10 of the buffer moves to offset 10 of the new chunk; bytes
    // already in an earlier chunk lie outside the range and keep their place.
    for (uint8_t*& at : writer->Blocks[depth].LengthBytes) {
      const uintptr_t position = reinterpret_cast<uintptr_t>(at);
      if (at && position >= start && position < start + static_cast<uintptr_t>(count))
        at = chunk->Data + (position - start);
    }
  }
  return writer->Status;
}

namespace {

int32_t BeginBlock(WriteStreamDetails* writer, bool withType, int32_t blockType) {
  if (writer->BlockDepth >= kMaxStreamBlockDepth) {
    writer->Status = -1;
    return -1;
  }
  // Written before the depth is raised, so a failure here leaves no half-open block behind.
  if (withType && WriteLongToStream(writer, u"MarkerID", blockType) != 1) return writer->Status;
  StreamBlock& block = writer->Blocks[writer->BlockDepth++];
  block = StreamBlock{};
  // The length bytes can be filled in later only when they go to the byte
  // buffer.
  const bool buffered = !writer->ByteCallback && writer->BufferStart && writer->BufferSize != 0;
  for (uint8_t*& at : block.LengthBytes) {
    at = buffered ? writer->Cursor : nullptr;
    // Zeros hold the place of the length until EndStreamBlock knows it.
    WriteByteToStream(writer, u"Byte", 0);
  }
  // Taken after the placeholder, so the length of a block does not include its own four length
  // bytes.
  block.CountAfterLength = writer->ByteCount;
  return writer->Status;
}

}  // namespace

int32_t BeginStreamBlock(WriteStreamDetails* writer, int32_t blockType) {
  if (!writer) return -1;
  // A JSON stream gets no marker and no length. With no block open, EndStreamBlock does nothing
  // there either.
  if (writer->Status != 1 || writer->Json) return writer->Status;
  return BeginBlock(writer, true, blockType);
}

int32_t BeginStreamBlockNoID(WriteStreamDetails* writer) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  return BeginBlock(writer, false, 0);
}

int32_t EndStreamBlock(WriteStreamDetails* writer) {
  if (!writer) return -1;
  if (writer->Status != 1 || writer->BlockDepth <= 0) return writer->Status;
  StreamBlock& block = writer->Blocks[--writer->BlockDepth];
  bool all = true;
  for (uint8_t* at : block.LengthBytes) all = all && at;
  // Filled in only when all four places are known; otherwise the zeros already written stay. With
  // 100 bytes counted after the length and 130 now, the bytes become 1E 00 00 00. They may lie in
  // the buffer or in a chunk, which works because chunks are compressed only in WriteDataFile.
  if (all) {
    const uint32_t length = static_cast<uint32_t>(writer->ByteCount - block.CountAfterLength);
    for (int32_t i = 0; i < 4; ++i) *block.LengthBytes[i] = static_cast<uint8_t>(length >> (8 * i));
  }
  block = StreamBlock{};
  return writer->Status;
}

namespace {

// Frees what a writer holds of a data file.
void ReleaseWriter(WriteStreamDetails* writer) {
  std::free(writer->BufferStart);
  writer->BufferStart = writer->Cursor = writer->BufferEnd = nullptr;
  writer->BufferSize = 0;
  ReleaseChunks(&writer->Chunks);
}

// The compressed chunks after the header; false when one cannot be made or
// written.
bool WriteChunks(platform::BinaryFile& file, const LinkedList& chunks) {
  std::vector<uint8_t> compressed(kDataFileChunkBytes);
  for (const StreamBuffer* chunk = FirstChunk(chunks); chunk; chunk = NextChunk(chunk)) {
    if (chunk->Used == 0) continue;
    // A chunk that does not shrink into a chunk's size cannot be stored.
    int32_t size = kDataFileChunkBytes;
    if (CompressMemory(kDataFileZlib, chunk->Data, chunk->Used, compressed.data(), &size) != 1) return false;
    uint8_t length[2];
    // The length goes before the data, as ReadBody expects. The reader keeps only its low 15 bits,
    // so a stored chunk must stay below 32768 bytes.
    Put16(length, static_cast<uint16_t>(size));
    if (!file.Write(length, 2) || !file.Write(compressed.data(), size)) return false;
  }
  return true;
}

bool WriteBinaryFile(const std::u16string& path, const uint8_t* header, const LinkedList& chunks) {
  platform::BinaryFile file = platform::BinaryFile::CreateForWriting(path);
  if (!file.IsOpen()) return false;
  const bool written = file.Write(header, kDataFileHeaderBytes) && WriteChunks(file, chunks);
  // Close comes first in the condition so that it runs even after a failed write. Its own failure
  // also makes the file count as not written.
  return file.Close() && written;
}

}  // namespace

int32_t WriteDataFile(WriteStreamDetails* writer, const char16_t* path, const char* banner, int32_t flags) {
  if (!writer) return -1;
  if (writer->Json) {
    // A JSON document is written from the writer's Document, so the byte buffer and chunks are
    // dropped first, also when the status is already bad.
    ReleaseWriter(writer);
    if (writer->Status != 1) return writer->Status;
    writer->Status = WriteFileReplacing(path, [&](const std::u16string& temporary) {
      return orv::DomWriterJson::ToFilename(temporary, writer->Document, {"\t", "\r"}, 6);
    });
    return writer->Status;
  }

  DataFileHeader header{};
  // One byte less than the field, in a zeroed header, keeps the terminator that DataFileBannerIs
  // requires.
  if (banner) std::strncpy(header.Banner, banner, kDataFileBannerBytes - 1);
  header.VersionMajor = kDataFileVersionMajor;
  header.VersionMinor = kDataFileVersionMinor;
  header.VersionBuild = kDataFileVersionBuild;
  // Only the low eight flag bits reach the file: 0x1FF is stored as 0xFF.
  header.Flags = static_cast<uint16_t>(flags & 0xFF);
  header.CompressionID = kDataFileZlib;

  // The end block.
  WriteLongToStream(writer, u"0", 0);
  // This second zero stands where a typed block has its length, behind a marker of 0.
  WriteLongToStream(writer, u"0", 0);
  // The checks below see only the chunk list, so bytes still in the buffer must be moved there
  // first.
  if (writer->Status == 1) FreeWriteStreamToBuffer(writer);
  if (writer->Status != 1) {
    ReleaseWriter(writer);
    return writer->Status;
  }
  // Every block must be ended by now, since EndStreamBlock changes bytes in the chunks and would
  // make these checks wrong.
  const BodyChecks checks = CheckChunks(writer->Chunks);
  // The header stores the length as a signed 32-bit number, so a body of more than 2147483647
  // bytes cannot be described.
  if (checks.Length > INT32_MAX) {
    ReleaseWriter(writer);
    writer->Status = -1;
    return -1;
  }
  header.Xor = checks.Xor;
  header.Sum = static_cast<int32_t>(checks.Sum);
  header.Length = static_cast<int32_t>(checks.Length);
  uint8_t bytes[kDataFileHeaderBytes];
  EncodeDataFileHeader(&header, bytes);

  writer->Status = WriteFileReplacing(
      path, [&](const std::u16string& temporary) { return WriteBinaryFile(temporary, bytes, writer->Chunks); });
  // Released only now because the write above still reads the chunks. This happens on success and
  // on failure alike, so the writer cannot be written out a second time with the same data.
  ReleaseWriter(writer);
  return writer->Status;
}

// ---------------------------------------------------------------------------
// The database that stands for the host's working database

int32_t LockCurrentCADDwgDatabasePtr(void* database) {
  // Only one pointer is kept: a second call replaces the first, and freeing does not bring the
  // earlier one back. Without Settings nothing is stored, yet the result is still 1.
  if (Settings) Settings->CADDatabaseOverride = database;
  return 1;
}

int32_t FreeCurrentCADDwgDatabasePtr() {
  if (Settings) Settings->CADDatabaseOverride = nullptr;
  return 1;
}
