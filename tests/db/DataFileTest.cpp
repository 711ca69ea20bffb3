// The data-file container: header and checks, chunks and blocks, banners and
// legacy files, JSON recognition and safe saving, through the junction
// standard frame with recording record functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "clay/CLAY_sChar.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_StreamJson.h"
#include "EngineFixture.h"
#include "Junctions.h"
#include "tests/db/DataFileTestSupport.h"
#include "TestSupport.h"

namespace {
namespace db_data_file_test {

using data_file_test::BodyBuilder;
using data_file_test::FileBytes;
using data_file_test::FileRecipe;
using data_file_test::InflatedBody;
using data_file_test::MakeDataFile;
using data_file_test::Pattern;
using data_file_test::PutFile;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char kTest[] = "DataFileTest";
// Type of the nested block that RecordingWrite opens. The straddling test looks for the same
// number in the body bytes and in what the reader got back.
constexpr int32_t kInnerBlock = 77;

// What the recording record functions write, and what they were handed.
struct Recording {
  std::vector<uint8_t> toWrite;  // bytes the writer files one by one
  std::vector<uint8_t> inner;    // then, when not empty, a nested block of these
  int32_t toRead = 0;            // bytes the reader takes
  // Any value below 0 means there is no nested block. A 0 would still read the two header longs,
  // followed by no content.
  int32_t innerToRead = -1;      // then a nested block header and this many bytes
  // RecordingRead replaces these bytes on a call, while RecordingJsonRead appends one to them, so
  // a loop over JSON files has to reset the recording first.
  std::vector<uint8_t> read;
  int32_t innerType = 0;
  int32_t innerLength = 0;
  int32_t readCalls = 0;
  int32_t readResult = 0;  // a status the reader ends with (0: its own)
  // The record functions are plain function pointers with no argument for test data, so tests and
  // recorders share this one global. SetUp resets it, and tests that read several files reset the
  // fields they compare.
  std::u16string name;     // given to the file read
} recording;

// Files just the content of the record. The 1510 block header and the end block that the tests
// find around it come from the save function that calls this one. Going byte by byte makes the
// writer meet its chunk boundaries in the middle of the data.
int32_t RecordingWrite(WriteStreamDetails* writer, const char16_t*, LibraryStandardFile*) {
  for (uint8_t b : recording.toWrite) WriteByteToStream(writer, u"Byte", b);
  if (!recording.inner.empty()) {
    // The length is not known here, so the header's length field is filled in when EndStreamBlock
    // runs. These 8 header bytes and the content also count towards the length of the outer block.
    BeginStreamBlock(writer, kInnerBlock);
    for (uint8_t b : recording.inner) WriteByteToStream(writer, u"Byte", b);
    EndStreamBlock(writer);
  }
  // Passing the status on lets a failure in the middle of the bytes reach the caller of the save.
  return writer->Status;
}

// Takes exactly toRead bytes and ignores the third argument, so a test must set toRead to match
// the content it wrote or put in the file.
int32_t RecordingRead(ReadStreamDetails* reader, const char16_t*, int32_t, LibraryStandardFile* file) {
  ++recording.readCalls;
  // Assigning replaces what an earlier file left, so after a loop the bytes belong to the last
  // file that got as far as the reader.
  recording.read.assign(static_cast<size_t>(recording.toRead), 0);
  ReadBytesFromStream(reader, recording.read.data(), recording.toRead);
  if (recording.innerToRead >= 0) {
    // A block header is two longs, the type first and then the length. They go into their own
    // fields, so recording.read holds the outer and the inner content without the 8 header bytes
    // between them.
    ReadLongFromStream(reader, u"BlockType", &recording.innerType);
    ReadLongFromStream(reader, u"BlockLength", &recording.innerLength);
    std::vector<uint8_t> inner(static_cast<size_t>(recording.innerToRead));
    ReadBytesFromStream(reader, inner.data(), recording.innerToRead);
    recording.read.insert(recording.read.end(), inner.begin(), inner.end());
  }
  // An empty name leaves the file's name alone. The round-trip test sets one to find it again in
  // the command line message.
  if (!recording.name.empty()) CopyTosChar(kTest, __LINE__, &file->Name, recording.name.c_str());
  if (recording.readResult != 0) reader->Status = recording.readResult;
  return reader->Status;
}

// In JSON: one value of the current node.
int32_t RecordingJsonRead(ReadStreamDetails* reader, const char16_t*, int32_t, LibraryStandardFile*) {
  ++recording.readCalls;
  int32_t value = 0;
  ReadLongFromStream(reader, u"Value", &value);
  // The value is narrowed to a byte, so a test value has to stay within 0 to 255, as 42 does.
  recording.read.push_back(static_cast<uint8_t>(value));
  return reader->Status;
}

// Writes one object under the key it is given. The JSON save test relies on both values: 1.5 shows
// how doubles are printed, and 7 is read back from the parsed document.
int32_t RecordingJsonWrite(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile*) {
  BeginStreamObject(writer, key);
  WriteDoubleToStream(writer, u"Width", 1.5);
  WriteLongToStream(writer, u"Value", 7);
  EndStreamObject(writer);
  return writer->Status;
}

// Starts from the owner's table and replaces just the two record functions, so the remaining
// entries work as they do in normal use.
JunctionStandardFileFunctions Recorders() {
  JunctionStandardFileFunctions functions = OwnerJunctionStandardFileFunctions();
  functions.Read = RecordingRead;
  functions.Write = RecordingWrite;
  return functions;
}

const char* Banner(DataFileKind kind) { return DataFileBannersOf(kind).Current; }

class DataFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The global outlives a test, so without this a test would start with the bytes and counts of
    // the one before it.
    recording = Recording{};
  }
  std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }
  // The data-file functions take UTF-16 paths, while the test's own file helpers take the
  // filesystem path from File.
  std::u16string PathOf(const std::string& name) const { return U16(File(name).string()); }

  // Writes the recorded bytes as a junction standard file; the status.
  int32_t WriteStandard(const std::string& name) {
    // The file object is there because the save needs one. RecordingWrite ignores it, so the saved
    // content is recording.toWrite and recording.inner.
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Writer");
    // The last argument 0 gives the binary container. The JSON save test passes a unit system in
    // its place and gets a JSON document.
    const int32_t status = WriteOutJunctionStandardWith(Recorders(), file, PathOf(name).c_str(), 0);
    DropJunctionStandardFile(&file);
    return status;
  }
  // Reads a junction standard file with the recorders; the status. The file
  // read is dropped.
  int32_t ReadStandard(const std::string& name, const JunctionStandardFileFunctions& functions = Recorders()) {
    LibraryStandardFile* file = nullptr;
    const int32_t status = ReadInJunctionStandardWith(functions, PathOf(name).c_str(), 0, &file);
    // A refused file may leave the pointer null. What the tests compare is copied out here,
    // because the file is dropped before the function returns.
    if (file) {
      lastPath_ = file->FilePath;
      lastLoadFailed_ = file->LoadFailed;
    }
    DropJunctionStandardFile(&file);
    return status;
  }
  // A junction standard file holding one block 1510 of the content.
  void PutStandard(const std::string& name, const std::vector<uint8_t>& content, FileRecipe recipe = {}) {
    // A recipe with an empty banner gets the junction standard's current one, so a test can vary
    // the version or compression alone, as in {"", 5, 1, 2}.
    if (recipe.Banner.empty()) recipe.Banner = Banner(DataFileKind::JunctionStandard);
    PutFile(File(name), MakeDataFile(BodyBuilder().Block(1510, content).End().bytes, recipe));
  }

  // GoogleTest builds a new fixture for a test, so the folder starts without files of other tests.
  // The failed-save test counts the folder's entries and depends on that.
  testing_support::TempDir folder_;
  std::u16string lastPath_;
  int32_t lastLoadFailed_ = 0;
};

TEST_F(DataFileTest, JunctionStandardRoundTripsItsBytesThroughTheContainer) {
  recording.toWrite = Pattern(1000);
  ASSERT_EQ(WriteStandard("a.ktj"), 1);

  const std::vector<uint8_t> file = FileBytes(File("a.ktj"));
  ASSERT_GT(file.size(), 120u);
  // The version follows the 100-byte banner: major 19 at byte 100, minor 0 at 101, and build 10
  // starting at 102.
  EXPECT_EQ(file[100], 19);
  EXPECT_EQ(file[101], 0);
  EXPECT_EQ(file[102], 10);
  EXPECT_EQ(file[103], 0);
  // The string built from the raw pointer stops at the first NUL, so this compares the banner text
  // without the padding behind it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), Banner(DataFileKind::JunctionStandard));
  const DataFileHeader header = data_file_test::HeaderOf(file);
  EXPECT_EQ(header.CompressionID, 2);
  EXPECT_EQ(header.Flags, 0);

  const data_file_test::Body body = InflatedBody(file);
  // The body is an 8-byte block header, the 1,000 content bytes and an end block of two zero
  // longs, 1,016 bytes together.
  ASSERT_EQ(body.Bytes.size(), 8u + 1000u + 8u);
  const data_file_test::Checks checks = data_file_test::ChecksOf(body.Bytes);
  // The checks are recomputed from the inflated body, so the header has to describe the
  // uncompressed bytes and not the stored records. The sum takes bytes as signed: 0xFF adds -1,
  // not 255.
  EXPECT_EQ(header.Xor, checks.Xor);
  EXPECT_EQ(header.Sum, checks.Sum);
  EXPECT_EQ(header.Length, checks.Length);
  EXPECT_EQ(body.Bytes, BodyBuilder().Block(1510, recording.toWrite).End().bytes);

  recording.toRead = 1000;
  recording.name = u"Urban";
  EXPECT_EQ(ReadStandard("a.ktj"), 1);
  EXPECT_EQ(recording.read, recording.toWrite);
  // The body holds a single 1510 block, and the end block after it must not lead to a second call.
  EXPECT_EQ(recording.readCalls, 1);
  EXPECT_EQ(lastPath_, PathOf("a.ktj"));
  EXPECT_NE(testing_support::CommandLineCapture().find(u"Roundabout Standard library file 'Urban' opened"),
            std::u16string::npos);
}

TEST_F(DataFileTest, BodyOfWholeChunksIsStoredAsThatManyRecords) {
  // Content of k * 30,720 - 16 bytes plus 8 for the block header and 8 for the end block fills k
  // chunks exactly. For k = 1 that is 30,704 bytes of content. The data must not end with an extra
  // empty record when the last chunk is exactly full.
  for (int32_t k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    recording = Recording{};
    // The block header and the end block count in the body.
    recording.toWrite = Pattern(static_cast<size_t>(kDataFileChunkBytes) * k - 16, static_cast<uint8_t>(k));
    ASSERT_EQ(WriteStandard("whole.ktj"), 1);
    const data_file_test::Body body = InflatedBody(FileBytes(File("whole.ktj")));
    EXPECT_EQ(body.Records, k);
    EXPECT_EQ(body.Bytes.size(), static_cast<size_t>(kDataFileChunkBytes) * k);
    recording.toRead = static_cast<int32_t>(recording.toWrite.size());
    EXPECT_EQ(ReadStandard("whole.ktj"), 1);
    EXPECT_EQ(recording.read, recording.toWrite);
  }
}

TEST_F(DataFileTest, BlockLengthStraddlingAChunkBoundaryIsFilledIn) {
  // The inner block's header lies at body offset 30,714: its length bytes
  // are two in the first chunk and two in the second.
  recording.toWrite = Pattern(30714 - 8);
  recording.inner = Pattern(100, 9);
  ASSERT_EQ(WriteStandard("straddle.ktj"), 1);
  const std::vector<uint8_t> body = InflatedBody(FileBytes(File("straddle.ktj"))).Bytes;
  // Guards the reads below: the inner header ends at 30,714 + 8 = 30,722. The whole body is 30,830
  // bytes with the inner content and the end block.
  ASSERT_GT(body.size(), 30722u);
  // Puts a long together from four bytes, low byte first, which is the order BodyBuilder writes.
  const auto longAt = [&body](size_t at) {
    return static_cast<int32_t>(body[at] | (body[at + 1] << 8) | (body[at + 2] << 16) | (body[at + 3] << 24));
  };
  EXPECT_EQ(longAt(30714), kInnerBlock);
  EXPECT_EQ(longAt(30718), 100);
  EXPECT_EQ(longAt(4), 30706 + 8 + 100);  // the outer block holds the inner one

  // The reader stops right before the inner header, so its length long has to be put together from
  // the end of one chunk and the start of the next.
  recording.toRead = 30706;
  recording.innerToRead = 100;
  EXPECT_EQ(ReadStandard("straddle.ktj"), 1);
  EXPECT_EQ(recording.innerType, kInnerBlock);
  EXPECT_EQ(recording.innerLength, 100);
  std::vector<uint8_t> expected = recording.toWrite;
  expected.insert(expected.end(), recording.inner.begin(), recording.inner.end());
  EXPECT_EQ(recording.read, expected);
}

TEST_F(DataFileTest, ChecksRefuseDamagedBodies) {
  const std::vector<uint8_t> content = Pattern(200);
  const std::vector<uint8_t> body = BodyBuilder().Block(1510, content).End().bytes;
  const std::string banner = Banner(DataFileKind::JunctionStandard);

  // Flipping one bit changes the XOR by 0x10 and the sum by 16 up or down, so the checks no longer
  // match.
  std::vector<uint8_t> flipped = body;
  flipped[50] ^= 0x10;
  // XOR, sum and length do not depend on the order of the bytes, so a swap passes the checks and
  // the file reads with status 1. Bytes 40 and 41 are content bytes 32 and 33, which Pattern makes
  // 225 and 232.
  std::vector<uint8_t> swapped = body;
  std::swap(swapped[40], swapped[41]);
  ASSERT_NE(swapped[40], swapped[41]);

  // Keeps the 120-byte header and replaces the body with one record whose length bytes 0x01 0x78
  // give 0x7801 = 30,721. That many bytes do follow, so the record does not run past the end of
  // the file.
  std::vector<uint8_t> oversized = MakeDataFile(body, {banner});
  oversized.resize(120);
  oversized.push_back(0x01);  // 30,721: more than a chunk
  oversized.push_back(0x78);
  oversized.resize(oversized.size() + 30721, 0x55);

  // One byte short of the 120 a header takes.
  std::vector<uint8_t> shortHeader = MakeDataFile(body, {banner});
  shortHeader.resize(119);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int32_t status;
  };
  const Case cases[] = {
      {"a flipped body byte", MakeDataFile(flipped, {banner, 19, 0, 2, 0, 0, &body}), -1},
      {"two swapped bytes", MakeDataFile(swapped, {banner, 19, 0, 2, 0, 0, &body}), 1},
      {"an empty body", MakeDataFile({}, {banner}), -1},
      {"a stored chunk length above 30,720", oversized, -1},
      {"a short header", shortHeader, -1},
  };
  // The refused files after the swapped one must not reach the reader, since another call would
  // replace recording.read, which is compared after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording.toRead = 200;
    PutFile(File("checked.ktj"), c.file);
    EXPECT_EQ(ReadStandard("checked.ktj"), c.status);
  }
  // The file that passed handed over the bytes as swapped (content byte i
  // lies at body offset 8 + i).
  EXPECT_EQ(recording.read[32], swapped[40]);
  EXPECT_EQ(recording.read[33], swapped[41]);
}

TEST_F(DataFileTest, BodyLargerThanItsHeaderSaysIsRefusedWhileInflating) {
  // Two chunks of zeros that inflate far beyond the 16 bytes the header
  // claims (the checks of zeros match but for the length).
  const std::vector<uint8_t> small = BodyBuilder().Block(1510, {}).End().bytes;
  // 61,440 bytes of body, while the header takes its length from the small body of an 8-byte block
  // header and an 8-byte end block.
  std::vector<uint8_t> big(2 * static_cast<size_t>(kDataFileChunkBytes), 0);
  PutFile(File("bomb.ktj"), MakeDataFile(big, {Banner(DataFileKind::JunctionStandard), 19, 0, 2, 0, 0, &small}));
  ReadStreamDetails reader;
  DataFileHeader header{};
  // Opened directly and not through ReadStandard, so the test can look at the chunk list the
  // failed open leaves on the reader.
  EXPECT_EQ(OpenDataFile(&reader, &header, PathOf("bomb.ktj").c_str(), nullptr, nullptr,
                         Banner(DataFileKind::JunctionStandard), nullptr),
            -1);
  EXPECT_EQ(reader.Chunks.Head, nullptr);
  CloseDataFileReader(&reader);

  // A negative length in the header is refused before the body is read.
  PutFile(File("negative.ktj"), MakeDataFile(small, {Banner(DataFileKind::JunctionStandard)}));
  std::vector<uint8_t> bytes = FileBytes(File("negative.ktj"));
  // Byte 119 is the last of the header and the high byte of the length. Setting its top bit turns
  // the length 16 into 0x80000010, a negative number.
  bytes[119] = 0x80;
  PutFile(File("negative.ktj"), bytes);
  EXPECT_EQ(ReadStandard("negative.ktj"), -1);
}

// What the tracked allocator hands out while a hook counts it.
struct AllocationCount {
  // The counters are static because the hook is a plain function without an object to count in.
  static inline int64_t bytes = 0;
  static inline int32_t chunks = 0;
  static bool Count(int32_t structId, int32_t size) {
    // Sizes are added and not taken off when memory is released, so this is the total handed out,
    // not the peak.
    bytes += size;
    if (structId == kStructIdStreamBuffer) ++chunks;
    return false;  // nothing fails
  }
  AllocationCount() {
    bytes = 0;
    chunks = 0;
    SetAllocationFailureHook(Count);
  }
  // Taking the hook off when the scope ends keeps later allocations, such as those of the next
  // case's file, out of the count.
  ~AllocationCount() { SetAllocationFailureHook(nullptr); }
};

TEST_F(DataFileTest, DeclaredBodiesTheFileCannotHoldAreRefusedBeforeAnythingIsInflated) {
  // Records of a chunk of zeros each (about 40 bytes that inflate to 30,720)
  // and then zeros, which end the body with an empty record: read up to there,
  // the file would make the reader hold four chunks before it failed.
  const std::vector<uint8_t> zeros(static_cast<size_t>(kDataFileChunkBytes), 0);
  const std::vector<uint8_t> record = [&] {
    // A file of one chunk without its header leaves the bare record: two length bytes and the
    // deflated zeros.
    std::vector<uint8_t> file = MakeDataFile(zeros, {Banner(DataFileKind::JunctionStandard)});
    return std::vector<uint8_t>(file.begin() + kDataFileHeaderBytes, file.end());
  }();
  // Builds a header that declares any length, followed by four records and zeros up to fileBytes.
  // Setting the length by hand keeps it independent of the body, which MakeDataFile would measure.
  auto crafted = [&](int32_t declared, size_t fileBytes, int16_t compression) {
    DataFileHeader header{};
    std::strcpy(header.Banner, Banner(DataFileKind::JunctionStandard));
    header.VersionMajor = 19;
    header.CompressionID = compression;
    header.Length = declared;
    std::vector<uint8_t> file(kDataFileHeaderBytes);
    EncodeDataFileHeader(&header, file.data());
    for (int32_t i = 0; i < 4; ++i) file.insert(file.end(), record.begin(), record.end());
    // The larger of the two sizes is used, so a fileBytes of 0 keeps the header and the four
    // records whole and adds no padding.
    file.resize(std::max(file.size(), fileBytes), 0);
    return file;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // In the second case 100 << 20 is 104,857,600 bytes, while 10,000 bytes inflate to at most 1032
  // times as much, 10,320,000. The third declares one byte more than the four records that follow
  // the header.
  const Case cases[] = {
      // 3.7 MB could inflate to far more than 2 GiB: it is the ceiling that
      // refuses it.
      {"2 GiB declared by 3.7 MB", crafted(INT32_MAX, 3700000, kDataFileZlib)},
      {"more than deflate can make of the bytes", crafted(100 << 20, 10000, kDataFileZlib)},
      {"more than the bytes stored as they are", crafted(4 * static_cast<int32_t>(record.size()) + 1, 0,
                                                         kDataFileUncompressed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile(File("crafted.ktj"), c.file);
    // Starts after the file is on disk and before it is opened, so what is counted belongs to the
    // open and the close.
    AllocationCount counted;
    ReadStreamDetails reader;
    DataFileHeader header{};
    EXPECT_EQ(OpenDataFile(&reader, &header, PathOf("crafted.ktj").c_str(), nullptr, nullptr,
                           Banner(DataFileKind::JunctionStandard), nullptr),
              -1);
    CloseDataFileReader(&reader);
    // No stream buffer at all means the length was refused from the header and the file size,
    // before a chunk was inflated.
    EXPECT_EQ(AllocationCount::chunks, 0);
    // 64 << 20 is 67,108,864 bytes. It leaves room for other allocations but lies below the
    // lengths declared in the first two cases, so a buffer of the declared size would show.
    EXPECT_LT(AllocationCount::bytes, 64 << 20);
  }
}

TEST_F(DataFileTest, BodyLengthMustFitTheCeilingAndTheBytesThatFollow) {
  struct Case {
    const char* name;
    int8_t major, minor;
    int16_t compression;
    int32_t length;
    int64_t following;
    bool fits;
  };
  constexpr int32_t kCeiling = kMaxDataFileBodyBytes;
  // The division rounds down, and the added 1 makes enough * kMaxDeflateRatio at least one more
  // than the ceiling. Both ceiling cases therefore pass the ratio, and the ceiling alone decides
  // them.
  const int64_t enough = kCeiling / kMaxDeflateRatio + 1;
  // Deflated bodies may be up to 1032 times the bytes that follow, so 1,000 bytes allow 1,032,000.
  // Stored bodies may not exceed the bytes that follow. The legacy compression is not held to
  // those bytes, so 5,001 from 5,000 fits. A length of 0 fits too, although a file with an empty
  // body is refused when it is read.
  const Case cases[] = {
      {"the ceiling, compressed", 19, 0, kDataFileZlib, kCeiling, enough, true},
      {"a byte over the ceiling", 19, 0, kDataFileZlib, kCeiling + 1, enough, false},
      {"deflate's limit", 19, 0, kDataFileZlib, 1032 * 1000, 1000, true},
      {"a byte over deflate's limit", 19, 0, kDataFileZlib, 1032 * 1000 + 1, 1000, false},
      {"stored as they are", 19, 0, kDataFileUncompressed, 5000, 5000, true},
      {"a byte more than stored", 19, 0, kDataFileUncompressed, 5001, 5000, false},
      {"5.1 stores as they are whatever the id", 5, 1, kDataFileZlib, 5001, 5000, false},
      {"the legacy compression", 19, 0, kDataFileLegacyCompression, 5001, 5000, true},
      {"a negative length", 19, 0, kDataFileZlib, -1, 5000, false},
      {"nothing after the header", 19, 0, kDataFileZlib, 1, 0, false},
      {"an empty body", 19, 0, kDataFileZlib, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileHeader header{};
    header.VersionMajor = c.major;
    header.VersionMinor = c.minor;
    header.CompressionID = c.compression;
    header.Length = c.length;
    EXPECT_EQ(DataFileBodyLengthFits(&header, c.following), c.fits);
  }
  // A lower ceiling is the caller's.
  DataFileHeader header{};
  header.VersionMajor = 19;
  header.CompressionID = kDataFileZlib;
  header.Length = 4096;
  // 100 bytes could inflate to 103,200, so the ratio allows 4,096 in both calls and the ceiling
  // passed in makes the difference.
  EXPECT_TRUE(DataFileBodyLengthFits(&header, 100, 4096));
  EXPECT_FALSE(DataFileBodyLengthFits(&header, 100, 4095));
}

TEST_F(DataFileTest, BannersOfEachKindAreTheirOwn) {
  const DataFileKind kinds[] = {DataFileKind::VehicleLibrary, DataFileKind::ParkingStandard,
                                DataFileKind::BoardingBridgeLibrary, DataFileKind::JunctionStandard,
                                DataFileKind::ExportData};
  // The smallest body that reads: one end block, 8 zero bytes.
  const std::vector<uint8_t> body = BodyBuilder().End().bytes;
  for (DataFileKind kind : kinds) {
    const DataFileBanners& own = DataFileBannersOf(kind);
    // Export data is set against the vehicle library and the other kinds against export data, so a
    // kind is not compared with itself.
    const DataFileBanners& other =
        DataFileBannersOf(kind == DataFileKind::ExportData ? DataFileKind::VehicleLibrary : DataFileKind::ExportData);
    const struct {
      const char* banner;
      int32_t status;
    } cases[] = {{own.Current, 1}, {own.Legacy, 1}, {other.Current, -1}, {other.Legacy, -1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.banner);
      PutFile(File("kind.dat"), MakeDataFile(body, {c.banner}));
      ReadStreamDetails reader;
      DataFileHeader header{};
      // The open matches the file against the two banners passed here, so own.Current and
      // own.Legacy decide what is accepted.
      EXPECT_EQ(OpenDataFile(&reader, &header, PathOf("kind.dat").c_str(), nullptr, nullptr, own.Current, own.Legacy),
                c.status);
      CloseDataFileReader(&reader);
    }
  }
  // A banner that fills its 100 bytes without a NUL matches nothing, even
  // when it starts with the kind's banner.
  std::vector<uint8_t> file = MakeDataFile(body, {Banner(DataFileKind::JunctionStandard)});
  // MakeDataFile leaves a NUL at the end of the banner field, so the field is filled on the
  // finished bytes, from the banner's own NUL up to byte 100.
  std::fill(file.begin() + static_cast<std::ptrdiff_t>(std::strlen(Banner(DataFileKind::JunctionStandard))),
            file.begin() + 100, static_cast<uint8_t>('!'));
  PutFile(File("unterminated.ktj"), file);
  EXPECT_EQ(ReadStandard("unterminated.ktj"), -1);
}

TEST_F(DataFileTest, LegacyDatabasesAndFormatsAreRecognised) {
  // An old Jet database under a library's name.
  for (const char* signature : {"Standard Jet DB", "STANDARD JET DB", "standard jet db"}) {
    SCOPED_TRACE(signature);
    std::vector<uint8_t> jet(2048, 0);
    // The signature is 15 characters at offset 4, copied without its NUL. The three spellings show
    // that case does not matter.
    std::memcpy(jet.data() + 4, signature, 15);
    PutFile(File("old.ktl"), jet);
    // Starts at 0, so the 1 below must have been set by the call, which tells an old database from
    // an ordinary unreadable file.
    int32_t legacyDatabase = 0;
    LibraryFileDetails* library = nullptr;
    EXPECT_EQ(ReadInVehicleLibrary(PathOf("old.ktl").c_str(), 0, &legacyDatabase, nullptr, &library), -1);
    EXPECT_EQ(legacyDatabase, 1);
    EXPECT_EQ(library, nullptr);
  }

  // Version 5.1 knows no compression: the body is read as it is stored,
  // whatever the compression id says.
  recording.toRead = 64;
  // MakeDataFile deflates from 5 * 100 + 2 = 502 on. Version 5.1 gives 501, so the body goes in as
  // it is although the id says 2.
  PutStandard("v51.ktj", Pattern(64), {"", 5, 1, 2});
  EXPECT_EQ(ReadStandard("v51.ktj"), 1);
  EXPECT_EQ(recording.read, Pattern(64));
  // From 5.2 on the id counts: a deflated body reads, and one stored as it
  // is under id 2 does not inflate.
  recording = Recording{};
  recording.toRead = 64;
  PutStandard("v52.ktj", Pattern(64), {"", 5, 2, 2});
  EXPECT_EQ(ReadStandard("v52.ktj"), 1);
  EXPECT_EQ(recording.read, Pattern(64));
  std::vector<uint8_t> stored =
      MakeDataFile(BodyBuilder().Block(1510, Pattern(64)).End().bytes, {Banner(DataFileKind::JunctionStandard), 5, 1, 2});
  // Byte 101 is the minor version. Raising it after the file was built as 5.1 leaves a raw body in
  // a 5.2 file. Its first two bytes, the low half of type 1510, are then taken as a record length
  // of 1,510, with just 78 bytes after them.
  stored[101] = 2;
  PutFile(File("v52stored.ktj"), stored);
  EXPECT_EQ(ReadStandard("v52stored.ktj"), -1);

  // The legacy compression is refused and reported.
  const std::vector<uint8_t> body = BodyBuilder().Block(1250, Pattern(64)).End().bytes;
  // The recipe would put the body in without a record length, so the file is cut back to its
  // 120-byte header and the record is added by hand. The body is 8 + 64 + 8 = 80 bytes, which fits
  // the single low length byte.
  std::vector<uint8_t> legacy = MakeDataFile(body, {Banner(DataFileKind::ParkingStandard), 19, 0, 1});
  legacy.resize(120);
  legacy.push_back(static_cast<uint8_t>(body.size()));
  legacy.push_back(0x80);  // a stored chunk
  legacy.insert(legacy.end(), body.begin(), body.end());
  PutFile(File("legacy.kts"), legacy);
  int32_t legacyCompression = 0;
  ParkingLayoutStandardFile* parking = nullptr;
  EXPECT_EQ(ReadInParkingStandard(PathOf("legacy.kts").c_str(), 0, &legacyCompression, &parking), -1);
  EXPECT_EQ(legacyCompression, 1);
  EXPECT_EQ(parking, nullptr);
}

TEST_F(DataFileTest, UnknownBlocksAreSkippedByTheirLength) {
  recording.toRead = 32;
  // Unknown types stand before and after the block that counts, the last one with no content, so
  // skipping has to work with 50 bytes and with 0.
  const std::vector<uint8_t> body =
      BodyBuilder().Block(999, Pattern(50, 3)).Block(1510, Pattern(32)).Block(4242, {}).End().bytes;
  PutFile(File("skip.ktj"), MakeDataFile(body, {Banner(DataFileKind::JunctionStandard)}));
  EXPECT_EQ(ReadStandard("skip.ktj"), 1);
  EXPECT_EQ(recording.read, Pattern(32));

  // A length below 0 or beyond the body is refused before anything is
  // skipped.
  for (int32_t length : {-1, 100000}) {
    SCOPED_TRACE(length);
    // The good file above already called the reader once.
    recording.readCalls = 0;
    // The header is written as two longs because Block would fill in the true length. A valid 1510
    // block follows, and readCalls shows that the reader does not get as far as that.
    const std::vector<uint8_t> bad = BodyBuilder().Long(999).Long(length).Block(1510, Pattern(32)).End().bytes;
    PutFile(File("bad.ktj"), MakeDataFile(bad, {Banner(DataFileKind::JunctionStandard)}));
    EXPECT_EQ(ReadStandard("bad.ktj"), -1);
    EXPECT_EQ(recording.readCalls, 0);
  }
}

TEST_F(DataFileTest, RefillAtTheEndOfTheChunksEndsTheData) {
  PutStandard("end.ktj", Pattern(10));
  ReadStreamDetails reader;
  DataFileHeader header{};
  ASSERT_EQ(OpenDataFile(&reader, &header, PathOf("end.ktj").c_str(), nullptr, nullptr,
                         Banner(DataFileKind::JunctionStandard), nullptr),
            1);
  // Exactly the whole body: block header, 10 content bytes and end block. Reading up to the last
  // byte still succeeds, and it is the refill after it that finds no further chunk.
  std::vector<uint8_t> all(8 + 10 + 8);
  EXPECT_EQ(ReadBytesFromStream(&reader, all.data(), static_cast<int32_t>(all.size())), 1);
  EXPECT_EQ(RefillStreamFromChunks(&reader), -1);
  EXPECT_EQ(reader.Status, -1);
  // All the buffer pointers are cleared along with the status, so nothing points into a chunk
  // after the data has ended.
  EXPECT_EQ(reader.CurrentChunk, nullptr);
  EXPECT_EQ(reader.BufferStart, nullptr);
  EXPECT_EQ(reader.Cursor, nullptr);
  EXPECT_EQ(reader.BufferEnd, nullptr);
  CloseDataFileReader(&reader);
}

// The flush gives the writer's status: a count beyond the buffer, a negative
// count or a writer without a buffer leave the writer failed, with no chunk.
TEST_F(DataFileTest, AChunkThatCannotBeTakenFailsTheWriter) {
  struct Case {
    const char* name;
    int32_t count;
    bool buffer;
  };
  const Case cases[] = {
      {"one byte beyond the buffer", kDataFileChunkBytes + 1, true},
      {"a negative count", -1, true},
      {"no buffer", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStreamDetails writer;
    if (c.buffer) {
      ASSERT_EQ(InitWriteStreamToBuffer(&writer, kDataFileChunkBytes, 1, AppendStreamChunk), 1);
    } else {
      // Set by hand because this writer skips the initialisation. It makes the -1 below a result
      // of the flush and not a status that was there before.
      writer.Status = 1;
    }
    EXPECT_EQ(AppendStreamChunk(&writer, c.count), -1);
    EXPECT_EQ(writer.Status, -1);
    EXPECT_EQ(writer.Chunks.Head, nullptr);
    FreeWriteStreamToBuffer(&writer);
  }
}

TEST_F(DataFileTest, BlocksNestSixteenDeepAndNeedAByteBuffer) {
  WriteStreamDetails writer;
  ASSERT_EQ(InitWriteStreamToBuffer(&writer, kDataFileChunkBytes, 1, AppendStreamChunk), 1);
  // These calls use up the whole depth. The next one fails and marks the writer failed, and
  // WriteDataFile then refuses it without creating a file.
  for (int32_t i = 0; i < kMaxStreamBlockDepth; ++i) EXPECT_EQ(BeginStreamBlock(&writer, 100 + i), 1);
  EXPECT_EQ(BeginStreamBlock(&writer, 200), -1);
  EXPECT_EQ(writer.Status, -1);
  EXPECT_EQ(WriteDataFile(&writer, PathOf("deep.ktj").c_str(), "x", 0), -1);
  EXPECT_FALSE(std::filesystem::exists(File("deep.ktj")));

  // Without a byte buffer (a host filer's writer) the length stays 0.
  static std::vector<uint8_t> filed;
  filed.clear();
  WriteStreamDetails host;
  host.Status = 1;
  // Files the long low byte first, as BodyBuilder::Long does, so the two byte sequences can be
  // compared.
  host.LongCallback = [](WriteStreamDetails* w, const char16_t*, int32_t v) {
    for (int32_t i = 0; i < 4; ++i) filed.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return w->Status;
  };
  host.ByteCallback = [](WriteStreamDetails* w, const char16_t*, uint8_t v) {
    filed.push_back(v);
    return w->Status;
  };
  EXPECT_EQ(BeginStreamBlock(&host, 1510), 1);
  WriteLongToStream(&host, u"Value", 5);
  // Ending the block succeeds, but the length has already gone to the callback and there is no
  // buffer to go back to. The result is 12 bytes: 1510, 0 and 5.
  EXPECT_EQ(EndStreamBlock(&host), 1);
  EXPECT_EQ(filed, BodyBuilder().Long(1510).Long(0).Long(5).bytes);

  // JSON writers write no blocks.
  WriteStreamDetails json;
  json.Status = 1;
  SetWriteStreamToJson(&json, kUnitSystemMetricKmh);
  // Reports success, so record functions can open blocks without asking which format they write.
  // The depth stays 0 and the document stays empty.
  EXPECT_EQ(BeginStreamBlock(&json, 1510), 1);
  EXPECT_EQ(json.BlockDepth, 0);
  EXPECT_EQ(json.Document.size(), 0u);
}

TEST_F(DataFileTest, JsonStandardsAreReadThroughTheirMemberWithTheMark) {
  const JunctionStandardFileFunctions json = [] {
    JunctionStandardFileFunctions functions = OwnerJunctionStandardFileFunctions();
    functions.Read = RecordingJsonRead;
    return functions;
  }();
  // The text is 38 characters. With the 3-byte mark and 79 spaces the document is exactly 120
  // bytes, the shortest that is looked at.
  const std::string text = "{\"RoundaboutStandards\": {\"Value\": 42}}";
  // A document of a header's length or more, with the mark.
  for (size_t padding : {120 - 3 - text.size(), size_t{200}}) {
    SCOPED_TRACE(padding);
    // The JSON reader appends its value, so without the reset the second pass would find two
    // bytes.
    recording = Recording{};
    PutFile(File("long.ktj"), "\xEF\xBB\xBF" + text + std::string(padding, ' '));
    EXPECT_EQ(ReadStandard("long.ktj", json), 1);
    EXPECT_EQ(recording.readCalls, 1);
    ASSERT_EQ(recording.read.size(), 1u);
    EXPECT_EQ(recording.read[0], 42);
  }

  // One byte shorter than a header: refused before it is looked at, mark or
  // not, and so is the document without padding.
  recording.readCalls = 0;
  // The first text has 78 spaces and comes to 119 bytes with the mark.
  for (const std::string& shortText :
       {"\xEF\xBB\xBF" + text + std::string(120 - 3 - text.size() - 1, ' '), "\xEF\xBB\xBF" + text}) {
    PutFile(File("short.ktj"), shortText);
    ReadStreamDetails reader;
    DataFileHeader header{};
    EXPECT_EQ(OpenDataFile(&reader, &header, PathOf("short.ktj").c_str(), nullptr, nullptr,
                           Banner(DataFileKind::JunctionStandard), nullptr),
              -1);
    // A null document shows that the text was not parsed at all, which a status of -1 alone would
    // not tell.
    EXPECT_TRUE(reader.Document.isNull());
    CloseDataFileReader(&reader);
    EXPECT_EQ(ReadStandard("short.ktj", json), -1);
  }
  EXPECT_EQ(recording.readCalls, 0);

  // Without the mark: refused whatever its length.
  recording.readCalls = 0;
  // Long enough to pass the length check, so the missing mark is what refuses it.
  PutFile(File("nomark.ktj"), text + std::string(200, ' '));
  EXPECT_EQ(ReadStandard("nomark.ktj", json), -1);
  PutFile(File("nomarkshort.ktj"), text);
  EXPECT_EQ(ReadStandard("nomarkshort.ktj", json), -1);
  EXPECT_EQ(recording.readCalls, 0);

  // Vehicle and boarding-bridge libraries are binary only.
  PutFile(File("lib.ktl"), "\xEF\xBB\xBF{\"Library\": {\"DataVersion\": 190010}}" + std::string(200, ' '));
  LibraryFileDetails* library = nullptr;
  EXPECT_EQ(ReadInVehicleLibrary(PathOf("lib.ktl").c_str(), 0, nullptr, nullptr, &library), -1);
  EXPECT_EQ(library, nullptr);
  PutFile(File("pbb.ktb"), "\xEF\xBB\xBF{\"PBBFile\": {\"DataVersion\": 190010}}" + std::string(200, ' '));
  BoardingBridgeLibraryFile* bridges = nullptr;
  EXPECT_EQ(ReadInBoardingBridgeLibrary(PathOf("pbb.ktb").c_str(), 0, &bridges), -1);
  EXPECT_EQ(bridges, nullptr);
}

TEST_F(DataFileTest, JsonStandardsAreWrittenAsOneMember) {
  struct Case {
    const char* name;
    const char* member;
  };
  for (const Case& c : {Case{"p.kts", "ParkingStandard"}, Case{"j.ktj", "RoundaboutStandards"}}) {
    SCOPED_TRACE(c.member);
    int32_t status = 0;
    // The two kinds have their own file types and function tables, so they need separate branches.
    // The checks after the save are shared.
    if (std::string(c.member) == "ParkingStandard") {
      ParkingStandardFileFunctions functions = OwnerParkingStandardFileFunctions();
      // Adapts the signature: the shared recorder expects the other file type but does not use it,
      // so it gets null.
      functions.Write = [](WriteStreamDetails* w, const char16_t* key, ParkingLayoutStandardFile*) {
        return RecordingJsonWrite(w, key, nullptr);
      };
      ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"P");
      status = WriteOutParkingStandardWith(functions, file, PathOf(c.name).c_str(), kUnitSystemMetricKmh);
      DropParkingLayoutStandardFile(&file);
    } else {
      JunctionStandardFileFunctions functions = OwnerJunctionStandardFileFunctions();
      functions.Write = RecordingJsonWrite;
      LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"J");
      status = WriteOutJunctionStandardWith(functions, file, PathOf(c.name).c_str(), kUnitSystemImperial);
      DropJunctionStandardFile(&file);
    }
    ASSERT_EQ(status, 1);
    const std::vector<uint8_t> bytes = FileBytes(File(c.name));
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // Lines end in a carriage return alone and members are indented with a tab. The next check
    // makes sure no line feed is written.
    EXPECT_NE(text.find("\r\t\""), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The double 1.5 is printed with six decimals.
    EXPECT_NE(text.find("1.500000"), std::string::npos);
    orv::Dom document;
    ASSERT_TRUE(document.FromJsonFile(PathOf(c.name).c_str()));
    ASSERT_EQ(document.size(), 1u);
    ASSERT_NE(document.find(c.member), nullptr);
    EXPECT_EQ(document.find(c.member)->find("Value")->asInt(0), 7);
  }
}

TEST_F(DataFileTest, FailedSaveLeavesTheTargetAsItWas) {
  // These bytes are not a data file. They just have to come through the failed save unchanged.
  const std::vector<uint8_t> original = Pattern(333, 5);
  PutFile(File("keep.ktj"), original);
  // A whole chunk of random bytes does not shrink into a chunk.
  std::mt19937 random(12345);
  // With the 8-byte block header this fills the first chunk exactly. The generator has a fixed
  // seed and a standard sequence, so the bytes are the same on any run.
  recording.toWrite.resize(static_cast<size_t>(kDataFileChunkBytes) - 8);
  for (uint8_t& b : recording.toWrite) b = static_cast<uint8_t>(random());
  EXPECT_EQ(WriteStandard("keep.ktj"), -1);
  EXPECT_EQ(FileBytes(File("keep.ktj")), original);
  // One entry in the folder is the target itself, so the failed save left no other file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator()),
            1);

  // A save that works replaces the target.
  recording.toWrite = Pattern(10);
  EXPECT_EQ(WriteStandard("keep.ktj"), 1);
  EXPECT_EQ(InflatedBody(FileBytes(File("keep.ktj"))).Bytes, BodyBuilder().Block(1510, Pattern(10)).End().bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator()),
            1);

  // A folder that cannot be written to gives -1 too.
  EXPECT_EQ(WriteStandard("missing/folder.ktj"), -1);
}

}  // namespace

}  // namespace db_data_file_test
}  // namespace
