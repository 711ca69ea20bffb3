// The library and standards kinds: their records' round trips, the "opened"
// messages and paths, what a failed read hands back, and the vehicle
// library's header flags and block-less old files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_Library.h"
#include "EngineFixture.h"
#include "Junctions.h"
#include "Parking.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"
#include "TestSupport.h"
#include "Status.h"

namespace {
namespace db_data_file_kinds_test {

using data_file_test::FileBytes;
using data_file_test::PutFile;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char kTest[] = "DataFileKindsTest";

// Record functions of a standards kind that file one value and give the file
// a name; the reader may end with a chosen status.
template <typename File>
struct NamingRecords {
  // The record functions are plain function pointers with no room for test data, so a test steers
  // them through these statics. Each File type has its own pair, and the values last from one
  // read, and one test, to the next, so set whatever a check depends on before reading.
  static inline std::u16string name;
  static inline int32_t result = 0;
  // The value is read first, to consume what Write stored, and is then discarded. The name is set
  // before the status is overridden, so a read told to fail still leaves a named file behind. With
  // result at 0 the stream's own status stands.
  static int32_t Read(ReadStreamDetails* reader, const char16_t*, int32_t, File* file) {
    int32_t value = 0;
    ReadLongFromStream(reader, u"Value", &value);
    CopyTosChar(kTest, __LINE__, &file->Name, name.c_str());
    if (result != 0) reader->Status = result;
    return reader->Status;
  }
  // Writes the single long that Read expects, under the same label. The number 5 itself is not
  // checked anywhere.
  static int32_t Write(WriteStreamDetails* writer, const char16_t*, File*) {
    return WriteLongToStream(writer, u"Value", 5);
  }
};

// GoogleTest builds a fixture object per test, so each test works in its own folder_ and must
// write the files it reads.
class DataFileKindsTest : public EngineTest {
 public:
  // File serves the byte helpers, PathOf the engine calls that take UTF-16. PathOf returns a
  // temporary, so its c_str() may be used only within the same full expression; keep the string in
  // a variable to use it longer.
  std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }
  std::u16string PathOf(const std::string& name) const { return U16(File(name).string()); }
  testing_support::TempDir folder_;
};

// One standards kind: its frame operations and its message.
template <typename File>
struct StandardsKind {
  StandardFileFunctions<File> owner;
  // The kinds differ in their extra arguments, so each supplies captureless lambdas that fix those
  // arguments and convert to these two common signatures.
  int32_t (*write)(const StandardFileFunctions<File>&, File*, const char16_t*);
  int32_t (*read)(const StandardFileFunctions<File>&, const char16_t*, File**);
  const char16_t* opened;  // the message up to the name
  bool keptOnFailure;      // a file that was not read whole is handed back
};

// Writes one file, then reads it four times: once successfully and once for each failing status.
// The ASSERT macros return only from this helper, so after a fatal failure the calling test still
// goes on to its next kind.
template <typename File>
void CheckStandardsKind(DataFileKindsTest& test, const StandardsKind<File>& kind, const std::string& name) {
  using Records = NamingRecords<File>;
  // Only the copy gets the test's Read and Write. Creating and dropping files still go through the
  // owner's functions, so the objects are built and released as the real kind does it.
  StandardFileFunctions<File> functions = kind.owner;
  functions.Read = Records::Read;
  functions.Write = Records::Write;
  File* written = kind.owner.New(nullptr, u"Writer");
  ASSERT_EQ(kind.write(functions, written, test.PathOf(name).c_str()), 1);
  kind.owner.Drop(&written);

  // A name from the file enters the message as it is, never as a format.
  const std::u16string path = test.PathOf(name);
  Records::name = u"Car %2 %1 park 100% %d";
  Records::result = 0;
  CommandLineCapture().clear();
  File* read = nullptr;
  // A record status of 0 comes back from the frame as 1, while the negative statuses tested below
  // come back unchanged.
  EXPECT_EQ(kind.read(functions, path.c_str(), &read), 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::u16string(read->FilePath), path);
  EXPECT_NE(CommandLineCapture().find(std::u16string(kind.opened) + u"'Car %2 %1 park 100% %d' opened"),
            std::u16string::npos)
      << testing_support::U8(CommandLineCapture());
  kind.owner.Drop(&read);

  // Skipped for lack of rights, newer data, or damaged: no message.
  for (int32_t result : {-15, -16, -1}) {
    SCOPED_TRACE(result);
    Records::result = result;
    // The earlier successful read has left its message in the capture; without this clear, the
    // search for "opened" below would find it.
    CommandLineCapture().clear();
    // Starting from null means that a pointer found after the call was put there by this failed
    // read.
    read = nullptr;
    EXPECT_EQ(kind.read(functions, path.c_str(), &read), result);
    EXPECT_EQ(CommandLineCapture().find(u"opened"), std::u16string::npos);
    if (kind.keptOnFailure) {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(std::u16string(read->FilePath), path);
      // A file handed back by a failed read belongs to the caller just as a good one does, and has
      // to be dropped.
      kind.owner.Drop(&read);
    } else {
      EXPECT_EQ(read, nullptr);
    }
  }
}

TEST_F(DataFileKindsTest, StandardsFilesTellTheirNameAndKeepTheirPath) {
  CheckStandardsKind<ParkingLayoutStandardFile>(
      *this,
      {OwnerParkingStandardFileFunctions(),
       [](const ParkingStandardFileFunctions& f, ParkingLayoutStandardFile* file, const char16_t* path) {
         return WriteOutParkingStandardWith(f, file, path, 0);
       },
       [](const ParkingStandardFileFunctions& f, const char16_t* path, ParkingLayoutStandardFile** file) {
         return ReadInParkingStandardWith(f, path, 0, nullptr, file);
       },
       u"Parking Standard library file ", false},
      "p.kts");
  CheckStandardsKind<BoardingBridgeLibraryFile>(
      *this,
      {OwnerBoardingBridgeFileFunctions(),
       [](const BoardingBridgeFileFunctions& f, BoardingBridgeLibraryFile* file, const char16_t* path) {
         return WriteOutBoardingBridgeLibraryWith(f, file, path);
       },
       [](const BoardingBridgeFileFunctions& f, const char16_t* path, BoardingBridgeLibraryFile** file) {
         return ReadInBoardingBridgeLibraryWith(f, path, 0, file);
       },
       u"Boarding Bridge library ", false},
      "b.ktb");
  // Of the three kinds this is the one that passes true: its failed reads return a file object,
  // where the other two leave the pointer null.
  CheckStandardsKind<LibraryStandardFile>(
      *this,
      {OwnerJunctionStandardFileFunctions(),
       [](const JunctionStandardFileFunctions& f, LibraryStandardFile* file, const char16_t* path) {
         return WriteOutJunctionStandardWith(f, file, path, 0);
       },
       [](const JunctionStandardFileFunctions& f, const char16_t* path, LibraryStandardFile** file) {
         return ReadInJunctionStandardWith(f, path, 0, file);
       },
       u"Roundabout Standard library file ", true},
      "j.ktj");
}

TEST_F(DataFileKindsTest, JunctionStandardReadThatFailsIsMarked) {
  using Records = NamingRecords<LibraryStandardFile>;
  JunctionStandardFileFunctions functions = OwnerJunctionStandardFileFunctions();
  functions.Read = Records::Read;
  functions.Write = Records::Write;
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"J");
  ASSERT_EQ(WriteOutJunctionStandardWith(functions, file, PathOf("j.ktj").c_str(), 0), 1);
  DropJunctionStandardFile(&file);

  // The bytes on disk are good; only the record function's status makes this read fail.
  Records::result = -1;
  EXPECT_EQ(ReadInJunctionStandardWith(functions, PathOf("j.ktj").c_str(), 0, &file), -1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->LoadFailed, 1);
  EXPECT_EQ(std::u16string(file->FilePath), PathOf("j.ktj"));
  DropJunctionStandardFile(&file);

  // The static would otherwise keep its -1. Reading the same file again with 0 shows that
  // LoadFailed follows the outcome of the read and is not something stored in the file.
  Records::result = 0;
  EXPECT_EQ(ReadInJunctionStandardWith(functions, PathOf("j.ktj").c_str(), 0, &file), 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->LoadFailed, 0);
  DropJunctionStandardFile(&file);
}

// Uses the owners' real record functions instead of NamingRecords. A round trip passes when the
// reader accepts what the writer produced; field values are not compared.
TEST_F(DataFileKindsTest, OwnersRecordSetsRoundTripInEveryKind) {
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &library), 1);
  EXPECT_EQ(WriteOutVehicleLibrary(library, PathOf("v.ktl").c_str()), 1);
  CloseLibraryDatabase(nullptr, &library);
  EXPECT_EQ(ReadInVehicleLibrary(PathOf("v.ktl").c_str(), 0, nullptr, nullptr, &library), 1);
  ASSERT_NE(library, nullptr);
  CloseLibraryDatabase(nullptr, &library);

  // The unit system is given to the writers only. The readers get no such argument, so they must
  // accept both forms without being told which was used. Each pass overwrites the files of the one
  // before.
  for (int32_t unitSystem : {0, kUnitSystemMetricKmh}) {
    SCOPED_TRACE(unitSystem);
    ParkingLayoutStandardFile* parking = NewParkingLayoutStandardFile(nullptr, u"P");
    EXPECT_EQ(WriteOutParkingStandard(parking, PathOf("p.kts").c_str(), unitSystem), 1);
    DropParkingLayoutStandardFile(&parking);
    EXPECT_EQ(ReadInParkingStandard(PathOf("p.kts").c_str(), 0, nullptr, &parking), 1);
    DropParkingLayoutStandardFile(&parking);

    LibraryStandardFile* junctions = NewJunctionStandardFile(nullptr, u"J");
    EXPECT_EQ(WriteOutJunctionStandard(junctions, PathOf("j.ktj").c_str(), unitSystem), 1);
    DropJunctionStandardFile(&junctions);
    EXPECT_EQ(ReadInJunctionStandard(PathOf("j.ktj").c_str(), 0, &junctions), 1);
    ASSERT_NE(junctions, nullptr);
    // A junction file is handed back even when its read fails, so a pointer that is not null
    // proves little and the flag has to be checked too.
    EXPECT_EQ(junctions->LoadFailed, 0);
    DropJunctionStandardFile(&junctions);
  }

  // Stays outside the loop because this kind's writer takes no unit system.
  BoardingBridgeLibraryFile* bridges = NewBoardingBridgeLibraryFile(nullptr, u"B");
  EXPECT_EQ(WriteOutBoardingBridgeLibrary(bridges, PathOf("b.ktb").c_str()), 1);
  DropBoardingBridgeLibraryFile(&bridges);
  EXPECT_EQ(ReadInBoardingBridgeLibrary(PathOf("b.ktb").c_str(), 0, &bridges), 1);
  DropBoardingBridgeLibraryFile(&bridges);
}

TEST_F(DataFileKindsTest, VehicleLibraryCarriesItsFlagsInTheHeader) {
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &library), 1);
  // Both bytes are nonzero so that the checks below can tell them apart: the low byte 0x34 reaches
  // the header, while the high byte 0x12 is written as 0.
  library->FileFlags = 0x1234;
  ASSERT_EQ(WriteOutVehicleLibrary(library, PathOf("flags.ktl").c_str()), 1);
  CloseLibraryDatabase(nullptr, &library);
  std::vector<uint8_t> file = FileBytes(File("flags.ktl"));
  // Keeps the fixed offsets 104 and 105 used below within the vector.
  ASSERT_GT(file.size(), 120u);
  EXPECT_EQ(file[104], 0x34);
  EXPECT_EQ(file[105], 0x00);

  // The header's flags word is taken whole (the checks cover the body only).
  file[104] = 0xCD;
  file[105] = 0xAB;
  PutFile(File("flags.ktl"), file);
  ASSERT_EQ(ReadInVehicleLibrary(PathOf("flags.ktl").c_str(), 0, nullptr, nullptr, &library), 1);
  // The low byte comes first, so CD AB reads back as 0xABCD. The high byte survives here, although
  // the writer would have stored 0 for it.
  EXPECT_EQ(library->FileFlags, 0xABCD);
  CloseLibraryDatabase(nullptr, &library);
}

TEST_F(DataFileKindsTest, OldVehicleLibraryIsReadStraightFromTheBody) {
  // Version 5.03 has no blocks: the body is the library's record set.
  stream_test::BufferWriter records;
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &library), 1);
  // The real writer produces the record set once, and the three files below all reuse these bytes
  // in different wrappings.
  WriteLibraryDetailsToStream(&records.writer, u"Library", library);
  CloseLibraryDatabase(nullptr, &library);
  const std::vector<uint8_t> body = records.Finish();
  // The 5 and 3 are the version, 5.03, which makes the reader take the body without looking for
  // block headers.
  PutFile(File("old.ktl"),
          data_file_test::MakeDataFile(body, {DataFileBannersOf(DataFileKind::VehicleLibrary).Legacy, 5, 3, 2}));
  EXPECT_EQ(ReadInVehicleLibrary(PathOf("old.ktl").c_str(), 0, nullptr, nullptr, &library), 1);
  ASSERT_NE(library, nullptr);
  CloseLibraryDatabase(nullptr, &library);

  // From 5.04 on the body is a sequence of blocks: the same record set as
  // block 100, then the end block.
  stream_test::RawBytes blocks;
  // A block starts with its number and the length of its content, not counting these two longs.
  // The end block is number 0 with length 0.
  blocks.Long(100).Long(static_cast<int32_t>(body.size()));
  blocks.bytes.insert(blocks.bytes.end(), body.begin(), body.end());
  blocks.Long(0).Long(0);
  PutFile(File("blocks.ktl"),
          data_file_test::MakeDataFile(blocks.bytes, {DataFileBannersOf(DataFileKind::VehicleLibrary).Current, 5, 4, 2}));
  EXPECT_EQ(ReadInVehicleLibrary(PathOf("blocks.ktl").c_str(), 0, nullptr, nullptr, &library), 1);
  ASSERT_NE(library, nullptr);
  CloseLibraryDatabase(nullptr, &library);

  // The same record set newer than this build is refused with the library
  // message.
  std::vector<uint8_t> newer = body;
  // Replaces only the lowest byte of the number that opens the record set: 190011 & 0xFF is 59.
  // The result is 190011 only while the number the writer puts there lies between 189952 and
  // 190207, where the upper bytes agree, so check this line when that number moves on.
  newer[0] = static_cast<uint8_t>(190011 & 0xFF);
  CommandLineCapture().clear();
  // Version 5.03 again, so the changed byte is the first thing read from the body. The banner is
  // the current one this time, which shows that the version decides whether blocks are expected.
  PutFile(File("newer.ktl"),
          data_file_test::MakeDataFile(newer, {DataFileBannersOf(DataFileKind::VehicleLibrary).Current, 5, 3, 2}));
  EXPECT_EQ(ReadInVehicleLibrary(PathOf("newer.ktl").c_str(), 0, nullptr, nullptr, &library), kStatusNewerData);
  EXPECT_EQ(library, nullptr);
  EXPECT_NE(CommandLineCapture().find(u"This library was produced in a newer version of Pathora. You will need to "
                                      u"update to Pathora 2019 to use this library."),
            std::u16string::npos);
}

}  // namespace

}  // namespace db_data_file_kinds_test
}  // namespace
