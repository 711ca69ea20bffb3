// The libraries of standards (junction standards, parking layout standards,
// boarding-bridge libraries) read and written again: the example library
// files and bodies of current and older layouts come back byte for byte as
// the files in tests/db/data/libraries hold them; and the odd trees those
// files carry (an item whose parent names nothing, parent ids in a circle,
// ids at the top of their range) and their users read as worked out here.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "EngineFixture.h"
#include "LibraryKinds.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_standards_library_files_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::EngineTest;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(PATHORA_TESTS_DIR) / "db" / "data" / "libraries";

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string TextOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::u16string Text(const sChar* text) { return sCharString(text); }

// The bytes with every password hash cut to its prefix: a password hashed
// anew takes a random salt (and the iterations of the day), and the hash is
// checked by verifying the password instead.
std::vector<uint8_t> WithoutHashes(const std::vector<uint8_t>& bytes) {
  static const std::string kPrefix = "$pbkdf2-sha256$";
  const std::string text(bytes.begin(), bytes.end());
  std::string cut;
  size_t from = 0;
  for (size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, from)) {
    cut += text.substr(from, at + kPrefix.size() - from);
    from = at + kPrefix.size();
    while (from < text.size() && text[from] != '\0' && text[from] != '"') ++from;
  }
  cut += text.substr(from);
  return {cut.begin(), cut.end()};
}

// Where two files first differ, password hashes aside; empty when they are
// the same.
std::string FirstDifference(const std::vector<uint8_t>& gotBytes, const std::vector<uint8_t>& wantBytes) {
  const std::vector<uint8_t> got = WithoutHashes(gotBytes);
  const std::vector<uint8_t> want = WithoutHashes(wantBytes);
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  if (at == got.size() && at == want.size()) return "";
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
         std::to_string(want.size()) + ")";
}

// The difference of the bytes from the data file of the name.
std::string DifferenceFrom(const std::vector<uint8_t>& got, const std::string& name) {
  return FirstDifference(got, Bytes(kData / name));
}

using Kind = testing_support::LibraryKind;
const Kind& kJunctions = testing_support::kJunctionLibrary;
const Kind& kParking = testing_support::kParkingLibrary;
const Kind& kBridges = testing_support::kBridgeLibrary;

class StandardsLibraryFilesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetPasswordHashIterations(1000);  // the hashes are checked, not their strength
  }
  void TearDown() override {
    SetPasswordHashIterations(0);
    EngineTest::TearDown();
  }
  // A new library of the kind with the binary body read into it (read whole,
  // nothing left over); null when the read failed.
  void* ReadBody(const Kind& kind, const std::vector<uint8_t>& bytes) {
    void* file = kind.NewFile(u"");
    ByteReader in(bytes, 0);
    const int32_t status = kind.Read(&in.reader, file);
    EXPECT_EQ(status, 1) << kind.name;
    EXPECT_EQ(in.Unread(), 0u) << kind.name;
    if (status == 1) return file;
    kind.Drop(file);
    return nullptr;
  }
  std::vector<uint8_t> WriteBody(const Kind& kind, void* file) {
    BufferWriter out;
    EXPECT_EQ(kind.Write(&out.writer, file), 1) << kind.name;
    return out.Finish();
  }
  std::string WriteJson(const Kind& kind, void* file) {
    JsonWriter out;
    EXPECT_EQ(kind.Write(&out.writer, file), 1) << kind.name;
    return out.Text();
  }
  void* ReadJson(const Kind& kind, const std::string& text) {
    const orv::Dom document = JsonReader::Parse(text);
    JsonReader in(document);
    EnterStreamObject(&in.reader, kind.key);
    void* file = kind.NewFile(u"");
    const int32_t status = kind.Read(&in.reader, file);
    EXPECT_EQ(status, 1) << kind.name;
    if (status == 1) return file;
    kind.Drop(file);
    return nullptr;
  }
};

template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> records;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) records.push_back(static_cast<T*>(item));
  return records;
}

// ---------------------------------------------------------------------------
// Bodies, read and written again

TEST_F(StandardsLibraryFilesTest, EveryBodyIsWrittenAgainAsTheFileHoldsIt) {
  struct Case {
    const Kind* kind;
    const char* input;
    const char* written;  // the file the written body equals
  };
  const Case cases[] = {
      // A body of the current layout comes back unchanged.
      {&kJunctions, "junction-tree.bin", "junction-tree.bin"},
      {&kParking, "parking-tree.bin", "parking-tree.bin"},
      {&kBridges, "bridges-tree.bin", "bridges-tree.bin"},
      {&kBridges, "bridges-top.bin", "bridges-top.bin"},
      // Older layouts are written in today's layout, their plain passwords
      // hashed, the maker's former name renamed, new GUIDs where none were.
      {&kJunctions, "junction-150050.bin", "junction-150050.written.bin"},
      {&kParking, "parking-180140.bin", "parking-180140.written.bin"},
      {&kParking, "parking-754.bin", "parking-754.written.bin"},
      {&kBridges, "bridges-150050.bin", "bridges-150050.written.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    void* file = ReadBody(*c.kind, Bytes(kData / c.input));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(DifferenceFrom(WriteBody(*c.kind, file), c.written), "");
    c.kind->Drop(file);
  }
}

TEST_F(StandardsLibraryFilesTest, AJsonDocumentOfTheLibraryIsWrittenAgainAsTheFileHoldsIt) {
  struct Case {
    const Kind* kind;
    const char* input;
    const char* json;
  };
  const Case cases[] = {
      {&kJunctions, "junction-tree.bin", "junction-tree.json"},
      {&kParking, "parking-tree.bin", "parking-tree.json"},
      {&kBridges, "bridges-tree.bin", "bridges-tree.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::vector<uint8_t> body = Bytes(kData / c.input);
    void* file = ReadBody(*c.kind, body);
    ASSERT_NE(file, nullptr);
    const std::string written = WriteJson(*c.kind, file);
    EXPECT_EQ(DifferenceFrom({written.begin(), written.end()}, c.json), "");
    const std::string json = TextOf(Bytes(kData / c.json));
    c.kind->Drop(file);
    // Read back, the document is written again as it was (its groups come
    // before its standards now: the document holds them in arrays by kind).
    void* back = ReadJson(*c.kind, json);
    ASSERT_NE(back, nullptr);
    const std::string again = WriteJson(*c.kind, back);
    EXPECT_EQ(FirstDifference({again.begin(), again.end()}, {json.begin(), json.end()}), "");
    c.kind->Drop(back);
  }
}

// ---------------------------------------------------------------------------
// The example library files, whole

TEST_F(StandardsLibraryFilesTest, TheExampleLibraryFilesAreWrittenAgainByteForByte) {
  const fs::path folder = root_.path() / "libraries";
  fs::create_directories(folder);
  struct Case {
    const char* file;
    int32_t (*roundTrip)(const std::u16string& in, const std::u16string& out);
  };
  const Case cases[] = {
      {"Example Junction Standards.KTJ",
       [](const std::u16string& in, const std::u16string& out) {
         LibraryStandardFile* file = nullptr;
         int32_t status = ReadInJunctionStandard(in.c_str(), 0, &file);
         if (status == 1) status = WriteOutJunctionStandard(file, out.c_str(), 0);
         if (file) DropJunctionStandardFile(&file);
         return status;
       }},
      {"Example Parking Standards.KTS",
       [](const std::u16string& in, const std::u16string& out) {
         ParkingLayoutStandardFile* file = nullptr;
         int32_t status = ReadInParkingStandard(in.c_str(), 0, nullptr, &file);
         if (status == 1) status = WriteOutParkingStandard(file, out.c_str(), 0);
         if (file) DropParkingLayoutStandardFile(&file);
         return status;
       }},
      {"Example Boarding Bridges.KTB",
       [](const std::u16string& in, const std::u16string& out) {
         BoardingBridgeLibraryFile* library = nullptr;
         int32_t status = ReadInBoardingBridgeLibrary(in.c_str(), 0, &library);
         if (status == 1) status = WriteOutBoardingBridgeLibrary(library, out.c_str());
         if (library) DropBoardingBridgeLibraryFile(&library);
         return status;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path in = folder / c.file;
    const fs::path out = folder / (std::string("again-") + c.file);
    fs::copy_file(kData / c.file, in, fs::copy_options::overwrite_existing);
    ASSERT_EQ(c.roundTrip(in.u16string(), out.u16string()), 1);
    EXPECT_EQ(FirstDifference(Bytes(out), Bytes(kData / c.file)), "");
  }
}

// ---------------------------------------------------------------------------
// The trees the files carry
//
// Each tree file holds, in this order: a group in the file; a group inside
// it; a standard in that group; a standard in the first group; a standard
// whose parent id is 99, which names nothing; two groups each naming the
// other as parent; and a group at the top of the id range.

TEST_F(StandardsLibraryFilesTest, JunctionTreeLinksWhatReachesTheFileAndLeavesTheRestOutside) {
  auto* file = static_cast<LibraryStandardFile*>(ReadBody(kJunctions, Bytes(kData / "junction-tree.bin")));
  ASSERT_NE(file, nullptr);
  const auto items = Records<JunctionStandardTreeItem>(file->Items);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(file->FirstChild, items[0]);
  EXPECT_EQ(items[0]->Parent, file);
  EXPECT_EQ(items[0]->FirstChild, items[1]);
  EXPECT_EQ(items[1]->Parent, items[0]);
  EXPECT_EQ(items[1]->NextSibling, items[3]);
  EXPECT_EQ(items[1]->FirstChild, items[2]);
  EXPECT_EQ(items[2]->Parent, items[1]);
  EXPECT_EQ(items[3]->Parent, items[0]);
  // The orphan keeps its parent id and stays in the file, outside the tree.
  EXPECT_EQ(items[4]->ParentID, 99);
  EXPECT_EQ(items[4]->Parent, nullptr);
  // The circle reaches no file: neither group is linked, nor under the other.
  EXPECT_EQ(items[5]->ParentID, items[6]->ID);
  EXPECT_EQ(items[6]->ParentID, items[5]->ID);
  for (int n : {5, 6}) {
    EXPECT_EQ(items[n]->Parent, nullptr) << n;
    EXPECT_EQ(items[n]->FirstChild, nullptr) << n;
  }
  // The top group is the file's last child; the counter stands at its id.
  EXPECT_EQ(items[0]->NextSibling, items[7]);
  EXPECT_EQ(items[7]->ID, INT32_MAX);
  EXPECT_EQ(items[7]->Parent, file);
  EXPECT_EQ(items[7]->NextSibling, nullptr);
  EXPECT_EQ(file->IDCounter, INT32_MAX);
  EXPECT_EQ(file->SavedIDCounter, INT32_MAX);
  kJunctions.Drop(file);
}

TEST_F(StandardsLibraryFilesTest, ParkingTreeLinksWhatReachesTheFileAndLeavesTheRestOutside) {
  auto* file = static_cast<ParkingLayoutStandardFile*>(ReadBody(kParking, Bytes(kData / "parking-tree.bin")));
  ASSERT_NE(file, nullptr);
  const auto items = Records<ParkingStandardTreeItem>(file->Items);
  ASSERT_EQ(items.size(), 8u);
  auto* urban = static_cast<ParkingLayoutStandardGroup*>(static_cast<void*>(items[0]));
  auto* small = static_cast<ParkingLayoutStandardGroup*>(static_cast<void*>(items[1]));
  EXPECT_EQ(file->FirstChild, urban);
  EXPECT_EQ(urban->Parent, file);
  EXPECT_EQ(urban->FirstChild, small);
  EXPECT_EQ(small->Parent, urban);
  EXPECT_EQ(small->NextSibling, items[3]);
  EXPECT_EQ(small->FirstChild, items[2]);
  EXPECT_EQ(items[2]->Parent, small);
  EXPECT_EQ(items[3]->Parent, urban);
  EXPECT_EQ(items[4]->ParentID, 99);
  EXPECT_EQ(items[4]->Parent, nullptr);
  EXPECT_EQ(items[5]->ParentID, items[6]->ID);
  EXPECT_EQ(items[6]->ParentID, items[5]->ID);
  for (int n : {5, 6}) {
    EXPECT_EQ(items[n]->Parent, nullptr) << n;
    EXPECT_EQ(static_cast<ParkingLayoutStandardGroup*>(static_cast<void*>(items[n]))->FirstChild, nullptr) << n;
  }
  EXPECT_EQ(urban->NextSibling, items[7]);
  EXPECT_EQ(items[7]->ID, INT32_MAX);
  EXPECT_EQ(items[7]->Parent, file);
  EXPECT_EQ(file->IDCounter, INT32_MAX);
  EXPECT_EQ(file->SavedIDCounter, INT32_MAX);
  kParking.Drop(file);
}

// The bridge tree holds, after the circle, a group of id 32767 in the file,
// a group of id 65535 in it and a definition of id 32768 in that: ids past
// the 16-bit range are kept whole.
TEST_F(StandardsLibraryFilesTest, BridgeTreeLinksWhatReachesTheFileAndKeepsIdsPastSixteenBits) {
  auto* file = static_cast<BoardingBridgeLibraryFile*>(ReadBody(kBridges, Bytes(kData / "bridges-tree.bin")));
  ASSERT_NE(file, nullptr);
  const auto items = Records<BoardingBridgeTreeNode>(file->Items);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(file->FirstChild, items[0]);
  EXPECT_EQ(items[0]->ParentNode, file);
  EXPECT_EQ(items[0]->FirstChild, items[1]);
  EXPECT_EQ(items[1]->NextSibling, items[3]);
  EXPECT_EQ(items[1]->FirstChild, items[2]);
  EXPECT_EQ(items[2]->ParentNode, items[1]);
  EXPECT_EQ(items[3]->ParentNode, items[0]);
  EXPECT_EQ(items[4]->ParentID, 99);
  EXPECT_EQ(items[4]->ParentNode, nullptr);
  EXPECT_EQ(items[5]->ParentID, items[6]->ID);
  EXPECT_EQ(items[6]->ParentID, items[5]->ID);
  for (int n : {5, 6}) {
    EXPECT_EQ(items[n]->ParentNode, nullptr) << n;
    EXPECT_EQ(items[n]->FirstChild, nullptr) << n;
  }
  EXPECT_EQ(items[0]->NextSibling, items[7]);
  EXPECT_EQ(items[7]->ID, 32767);
  EXPECT_EQ(items[7]->ParentNode, file);
  EXPECT_EQ(items[8]->ID, 65535);
  EXPECT_EQ(items[8]->ParentNode, items[7]);
  EXPECT_EQ(items[9]->ID, 32768);
  EXPECT_EQ(items[9]->ParentNode, items[8]);
  // The counter goes on from the largest id read.
  EXPECT_EQ(file->CurrentIDCounter, 65535);
  EXPECT_EQ(file->SavedIDCounter, 65535);
  BoardingBridgeLibraryGroup* next = NewBoardingBridgeLibraryGroup(file, nullptr, u"Next");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ID, 65536);
  kBridges.Drop(file);
}

TEST_F(StandardsLibraryFilesTest, ABridgeLibraryAtTheTopOfTheIdRangeTakesNoNewItem) {
  auto* file = static_cast<BoardingBridgeLibraryFile*>(ReadBody(kBridges, Bytes(kData / "bridges-top.bin")));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->CurrentIDCounter, INT32_MAX);
  EXPECT_EQ(NewBoardingBridgeLibraryGroup(file, nullptr, u"One more"), nullptr);
  EXPECT_EQ(NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CountLListElements(&file->Items), 11);
  kBridges.Drop(file);
}

// A file whose counter stands at the top of the range has no id to give: a
// new group or standard is refused rather than numbered past the range.
TEST_F(StandardsLibraryFilesTest, JunctionAndParkingFilesAtTheTopOfTheIdRangeTakeNoNewItem) {
  auto* junctions = static_cast<LibraryStandardFile*>(ReadBody(kJunctions, Bytes(kData / "junction-tree.bin")));
  ASSERT_NE(junctions, nullptr);
  ASSERT_EQ(junctions->IDCounter, INT32_MAX);
  EXPECT_EQ(NewJunctionStandardGroup(junctions, nullptr, u"One more"), nullptr);
  EXPECT_EQ(NewJunctionStandard(junctions, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CountLListElements(&junctions->Items), 8);
  EXPECT_EQ(junctions->IDCounter, INT32_MAX);
  kJunctions.Drop(junctions);

  auto* parking = static_cast<ParkingLayoutStandardFile*>(ReadBody(kParking, Bytes(kData / "parking-tree.bin")));
  ASSERT_NE(parking, nullptr);
  ASSERT_EQ(parking->IDCounter, INT32_MAX);
  EXPECT_EQ(NewParkingLayoutStandardGroup(parking, nullptr, u"One more"), nullptr);
  EXPECT_EQ(NewParkingLayoutStandard(parking, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CountLListElements(&parking->Items), 8);
  EXPECT_EQ(parking->IDCounter, INT32_MAX);
  kParking.Drop(parking);
}

// ---------------------------------------------------------------------------
// Users of older files

struct OlderUsers {
  const Kind* kind;
  const char* input;
  const char16_t* planner;  // a user with the password "open sesame" in clear
};

TEST_F(StandardsLibraryFilesTest, PlainPasswordsOfOlderFilesAreHashedWhenTheFileIsNextWritten) {
  const OlderUsers cases[] = {
      {&kJunctions, "junction-150050.bin", u"Checker"},
      {&kParking, "parking-180140.bin", u"Editor"},
      {&kBridges, "bridges-150050.bin", u"Stand planner"},
  };
  for (const OlderUsers& c : cases) {
    SCOPED_TRACE(c.input);
    const std::vector<uint8_t> input = Bytes(kData / c.input);
    ASSERT_NE(TextOf(input).find("open sesame"), std::string::npos);
    void* file = ReadBody(*c.kind, input);
    ASSERT_NE(file, nullptr);
    const LinkedList* users = c.kind->Users(file);
    const User* planner = nullptr;
    std::vector<std::u16string> names;
    for (User* user : Records<User>(*users)) {
      names.push_back(Text(user->General.Name));
      if (names.back() == c.planner) planner = user;
    }
    // The maker's former name reads as the maker's.
    EXPECT_NE(std::find(names.begin(), names.end(), u"BRDL"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"Corvald"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"CORVALD"), names.end());
    ASSERT_NE(planner, nullptr);
    EXPECT_TRUE(VerifyUserPassword(planner, u"open sesame"));
    const std::string written = TextOf(WriteBody(*c.kind, file));
    EXPECT_EQ(written.find("open sesame"), std::string::npos);
    EXPECT_EQ(written.find("letmein"), std::string::npos);
    EXPECT_NE(written.find("$pbkdf2-sha256$"), std::string::npos);
    EXPECT_TRUE(VerifyUserPassword(planner, u"open sesame"));
    EXPECT_FALSE(VerifyUserPassword(planner, u"open sesame!"));
    c.kind->Drop(file);
  }
}

}  // namespace

}  // namespace db_standards_library_files_test
}  // namespace
