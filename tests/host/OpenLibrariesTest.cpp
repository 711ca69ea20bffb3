// Closing the library files the engine holds open: each modified one is
// offered for saving once, in the order of the kinds, and saved only on Yes;
// a junction standard that was not read whole is never offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "ExtensionFixture.h"
#include "GlobalVariables.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "Slots.h"
#include "TestSupport.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_OpenLibraries.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {
namespace host_open_libraries_test {

namespace {

using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

// The answer the next question gets.
int32_t answer = platform::IDYES;

// Null text is recorded as "(null)", so a double that is handed none still leaves an entry that
// can be compared.
std::string U8(const char16_t* text) { return platform::Utf16ToUtf8(text ? text : u"(null)"); }

// The answer is read when the question is asked, so a test can change it between two runs with the
// same double installed.
int32_t BoxDouble(WindowHandle, int32_t textId, int32_t, int32_t boxType, const char16_t* text1, const char16_t*) {
  Calls().push_back("Ask " + std::to_string(textId) + " " + U8(text1) + " " + std::to_string(boxType));
  return answer;
}
// The save doubles write nothing to disk: a file name the engine picks for one case is still free
// in the next.
int32_t ParkingDouble(ParkingLayoutStandardFile*, const char16_t* path, int32_t units) {
  Calls().push_back("Save parking " + U8(path) + " " + std::to_string(units));
  return 1;
}
// This save is given the whole record and no separate path, so the path recorded is the one the
// record holds.
int32_t VehiclesDouble(WindowHandle, LibraryFileDetails* library) {
  Calls().push_back("Save vehicles " + U8(library->FilePath));
  return 1;
}
int32_t BridgesDouble(BoardingBridgeLibraryFile*, const char16_t* path) {
  Calls().push_back("Save bridges " + U8(path));
  return 1;
}
int32_t JunctionsDouble(LibraryStandardFile*, const char16_t* path, int32_t units) {
  Calls().push_back("Save junctions " + U8(path) + " " + std::to_string(units));
  return 1;
}

// Cast to the type of the box's parameter, so that both sides turn into the same digits when the
// calls are compared as text.
constexpr int32_t kYesNoWarning = static_cast<int32_t>(platform::MB_YESNO | platform::MB_ICONWARNING);

// The records the tests list are locals of the test body, and the lists hold bare pointers to
// them. They are gone by the time TearDown runs, so it overwrites the lists without walking them.
class OpenLibrariesTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    // The engine's own open files stand aside for the test's records.
    for (LinkedList* list : Lists()) {
      // Kept in the order of Lists(), because TearDown puts each one back by its index.
      kept_.push_back(*list);
      *list = LinkedList();
    }
    std::copy(std::begin(Settings->MyDocumentsLibraryDir), std::end(Settings->MyDocumentsLibraryDir), keptFolder_);
    const std::u16string folder = testing_support::U16(dir_.path().string());
    // copy() writes no terminator, hence the line after it. The folder's path has to be shorter
    // than the setting's array.
    folder.copy(Settings->MyDocumentsLibraryDir, folder.size());
    Settings->MyDocumentsLibraryDir[folder.size()] = u'\0';
    Calls().clear();
    // The answer outlives a test, and the first test leaves it at No.
    answer = platform::IDYES;
  }
  void TearDown() override {
    for (size_t i = 0; i < Lists().size(); ++i) *Lists()[i] = kept_[i];
    std::copy(std::begin(keptFolder_), std::end(keptFolder_), Settings->MyDocumentsLibraryDir);
    for (sChar* text : texts_) CopyTosChar(__FILE__, __LINE__, &text, nullptr);
    ExtensionTest::TearDown();
  }
  static std::vector<LinkedList*> Lists() {
    return {&Settings->ParkingStandards, &Settings->LibraryDatabases, &Settings->BoardingBridgeLibraries,
            &Settings->JunctionStandards};
  }
  // Links the record itself into the list, without allocating. The old tail is linked before Tail
  // moves on; in an empty list Head and Tail both become the record. Its own Next is not set here,
  // so the record must start zeroed.
  template <typename Record>
  static void Add(Record& record, LinkedList& list) {
    if (list.Tail) HeaderOf(list.Tail)->Next = &record;
    if (!list.Head) list.Head = &record;
    list.Tail = &record;
  }
  // The string stays listed in texts_ for TearDown to deal with, so a test does not let go of it
  // itself.
  sChar* Text(const char16_t* text) {
    sChar* made = nullptr;
    CopyTosChar(__FILE__, __LINE__, &made, text);
    texts_.push_back(made);
    return made;
  }

  testing_support::TempDir dir_;

 private:
  std::vector<LinkedList> kept_;
  char16_t keptFolder_[512] = {};
  std::vector<sChar*> texts_;
};

TEST_F(OpenLibrariesTest, EachModifiedFileIsAskedAboutInTheOrderOfTheKindsAndSavedOnYes) {
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble parking(slot::WriteOutParkingStandard, ParkingDouble);
  SlotDouble vehicles(slot::UpdateLibraryDatabase, VehiclesDouble);
  SlotDouble bridges(slot::WriteOutBoardingBridgeLibrary, BridgesDouble);
  SlotDouble junctions(slot::WriteOutJunctionStandard, JunctionsDouble);

  // Each kind: one file changed by its flag, one by its counter alone (a
  // vehicle library keeps no saved counter), one unchanged; listed junctions
  // first so that the order asked is the kinds', not the lists' filling.
  LibraryStandardFile junctionFlag{}, junctionCounter{}, junctionSame{};
  // Each path is exactly 10 characters long, and the zeroed record supplies the terminator.
  std::u16string(u"/lib/a.KTJ").copy(junctionFlag.FilePath, 10);
  junctionFlag.Modified = 1;
  junctionFlag.DataUnits = 2;
  std::u16string(u"/lib/b.KTJ").copy(junctionCounter.FilePath, 10);
  junctionCounter.IDCounter = 5;
  junctionCounter.SavedIDCounter = 4;
  std::u16string(u"/lib/c.KTJ").copy(junctionSame.FilePath, 10);
  // Equal counters other than zero: it is the difference that marks a change, not a counter that
  // has moved off zero.
  junctionSame.IDCounter = junctionSame.SavedIDCounter = 7;
  for (auto* file : {&junctionFlag, &junctionCounter, &junctionSame}) Add(*file, Settings->JunctionStandards);

  ParkingLayoutStandardFile parkingCounter{}, parkingSame{};
  std::u16string(u"/lib/p.KTS").copy(parkingCounter.FilePath, 10);
  // The saved counter stays 0, so 3 against 0 counts as a change. The FileType below comes back as
  // the last number of the save call.
  parkingCounter.IDCounter = 3;
  parkingCounter.FileType = 3;
  std::u16string(u"/lib/q.KTS").copy(parkingSame.FilePath, 10);
  for (auto* file : {&parkingCounter, &parkingSame}) Add(*file, Settings->ParkingStandards);

  LibraryFileDetails vehiclesFlag{}, vehiclesCounter{};
  std::u16string(u"/lib/v.KTL").copy(vehiclesFlag.FilePath, 10);
  vehiclesFlag.Modified = 1;
  std::u16string(u"/lib/w.KTL").copy(vehiclesCounter.FilePath, 10);
  // A counter of 9 without the flag is not enough here: w.KTL is missing from the expected calls.
  vehiclesCounter.CurrentIDCounter = 9;
  for (auto* file : {&vehiclesFlag, &vehiclesCounter}) Add(*file, Settings->LibraryDatabases);

  BoardingBridgeLibraryFile bridgesCounter{};
  std::u16string(u"/lib/b.KTB").copy(bridgesCounter.FilePath, 10);
  bridgesCounter.CurrentIDCounter = 2;
  bridgesCounter.SavedIDCounter = 1;
  Add(bridgesCounter, Settings->BoardingBridgeLibraries);

  EXPECT_EQ(CloseAllOpenLibraries(), 1);
  const std::string flags = std::to_string(kYesNoWarning);
  // Each save comes straight after its own question, before the next file is asked about. The
  // question shows the bare file name, the save gets the full path.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "Ask 133 p.KTS " + flags, "Save parking /lib/p.KTS 3",
                         "Ask 5180 v.KTL " + flags, "Save vehicles /lib/v.KTL",
                         "Ask 40065 b.KTB " + flags, "Save bridges /lib/b.KTB",
                         "Ask 40386 a.KTJ " + flags, "Save junctions /lib/a.KTJ 2",
                         "Ask 40386 b.KTJ " + flags, "Save junctions /lib/b.KTJ 0",
                     }));

  // No: asked, nothing saved.
  Calls().clear();
  answer = platform::IDNO;
  EXPECT_EQ(CloseAllOpenLibraries(), 1);
  // The first run left the flags, counters and lists as they were, so the same five files are
  // asked about again.
  EXPECT_EQ(Calls().size(), 5u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  for (const std::string& call : Calls()) EXPECT_EQ(call.rfind("Ask ", 0), 0u) << call;
}

TEST_F(OpenLibrariesTest, AJunctionStandardNotReadWholeIsNeverOfferedSoWhatWasLostIsNotWrittenOver) {
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble junctions(slot::WriteOutJunctionStandard, JunctionsDouble);
  LibraryStandardFile partial{};
  std::u16string(u"/lib/a.KTJ").copy(partial.FilePath, 10);
  partial.Modified = 1;
  // The flag alone would bring up the question, as for a.KTJ in the test above; the failed load
  // overrides it.
  partial.LoadFailed = 1;
  Add(partial, Settings->JunctionStandards);
  EXPECT_EQ(CloseAllOpenLibraries(), 1);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(OpenLibrariesTest, AJunctionStandardWithoutAFileIsSavedAsANewFileNamedSafelyInTheLibraryFolder) {
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble junctions(slot::WriteOutJunctionStandard, JunctionsDouble);
  // In the second name the slashes and the colon become underscores and the leading dots go, so
  // "../../etc/Local: roads" gives "_.._etc_Local_ roads". The case with a taken name comes last
  // because its file stays in the folder.
  const struct {
    const char16_t* Name;
    const char* Taken;  // a file already in the folder
    const char* File;   // the new file's name
  } cases[] = {
      {u"Local roads", nullptr, "Local roads.KTJ"},
      // A name can hold no folder of its own: the file stays in the library folder.
      {u"../../etc/Local: roads", nullptr, "_.._etc_Local_ roads.KTJ"},
      {u"Local roads", "Local roads.KTJ", "Local roads (2).KTJ"},
  };
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // libraries are closed.
    if (c.Taken) std::ofstream(dir_.path() / c.Taken) << "kept";
    LibraryStandardFile file{};
    file.Name = Text(c.Name);
    file.Modified = 1;
    LinkedList& list = Settings->JunctionStandards;
    list = LinkedList();
    Add(file, list);
    Calls().clear();
    EXPECT_EQ(CloseAllOpenLibraries(), 1);
    const std::string path = platform::Utf16ToUtf8(platform::JoinPath(Settings->MyDocumentsLibraryDir, testing_support::U16(c.File)));
    // Stops the test here on a wrong count, since the next lines index both calls.
    ASSERT_EQ(Calls().size(), 2u) << c.File;
    // The question shows the name as the user gave it, not the cleaned file name.
    EXPECT_EQ(Calls()[0], "Ask 40386 " + platform::Utf16ToUtf8(c.Name) + " " + std::to_string(kYesNoWarning));
    EXPECT_EQ(Calls()[1], "Save junctions " + path + " 0");
    // Saved, the file is that file from now on.
    EXPECT_EQ(platform::Utf16ToUtf8(file.FilePath), path);
    // The record dies with this pass of the loop, so the list must let go of it first.
    list = LinkedList();
  }
}

}  // namespace

}  // namespace host_open_libraries_test
}  // namespace
