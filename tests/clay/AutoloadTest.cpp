// Library autoload: the list in the user ini, folder scans, reloading of
// changed files, the shared folder's cache, lock files and the library
// folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Autoload.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "AirportStands.h"
#include "Junctions.h"
#include "Parking.h"
#include "clay/CLAY_LibraryKinds.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::U16;

using testing_support::ReadBytes;

namespace {

// A vehicle library file with its title.
void WriteVehicleLibrary(const fs::path& path, const char16_t* title) {
  // The tests name folders that do not exist yet, so the parent is made here.
  fs::create_directories(path.parent_path());
  LibraryFileDetails* library = nullptr;
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test carries
  // on.
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, title, &library), 1);
  ASSERT_EQ(WriteOutVehicleLibrary(library, U16(path.string()).c_str()), 1);
  // The library was needed only for writing. Tests later count the open libraries and expect to
  // find just those that autoload opened.
  CloseLibraryDatabase(nullptr, &library);
}

// The please-wait indicator of the user-interface module, recorded.
struct PleaseWaitRecord {
  // Shown, Updates and Killed count calls and add up until the record is reset; Maximum holds the
  // value of the latest show only.
  int32_t Shown = 0;
  int32_t Maximum = 0;
  int32_t Updates = 0;
  int32_t Killed = 0;
};
// Global because the recorders are plain functions put into slots and have no fixture to write to.
// SetUp resets it, and a test resets it again before a step whose calls it wants to count alone.
PleaseWaitRecord pleaseWait;
int32_t RecordShow(WindowHandle, const char16_t*, const char16_t*, int32_t maximum, int32_t) {
  ++pleaseWait.Shown;
  pleaseWait.Maximum = maximum;
  return 1;
}
int32_t RecordUpdate(int32_t) {
  ++pleaseWait.Updates;
  return 1;
}
int32_t RecordKill() {
  ++pleaseWait.Killed;
  return 1;
}
// A result of 0 means that the user has not cancelled, so loading runs to its end.
int32_t NeverCancelling() { return 0; }

class AutoloadTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the slots below are stored through Settings.
    EngineTest::SetUp();
    pleaseWait = {};
    StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordShow);
    StoreSlot<slot::UIUpdatePleaseWaitDialog>(Settings, RecordUpdate);
    StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordKill);
    StoreSlot<slot::UIIsPleaseWaitDialogCancelling>(Settings, NeverCancelling);
  }
  void TearDown() override {
    // Undoes AllowBoxes before the base class takes the engine down. Settings is checked because
    // gtest calls TearDown even after a SetUp that failed.
    MessageBoxesAllowed = false;
    if (Settings) Settings->UIModule = nullptr;
    EngineTest::TearDown();
  }

  fs::path ProductLibrary() const { return fs::path(platform::NativePath(Settings->ProductLibraryDir)); }
  fs::path UserIni() const { return fs::path(platform::NativePath(Settings->UserINIFile)); }

  // Boxes are shown (and answered by the fake services).
  void AllowBoxes() {
    MessageBoxesAllowed = true;
    // The fixture's own address serves as a module handle that is not null; TearDown sets it back
    // to null.
    Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  }

  std::vector<AutoloadLibrary*> Entries() const {
    std::vector<AutoloadLibrary*> entries;
    // Follows the list links, so the result is in list order, which the tests rely on when they
    // index it. The pointers are the list's own entries and dangle once an entry is removed.
    for (void* e = Settings->AutoloadLibraries.Head; e; e = HeaderOf(e)->Next)
      entries.push_back(static_cast<AutoloadLibrary*>(e));
    return entries;
  }

  LibraryFileDetails* OpenLibrary(const std::u16string& title) const {
    // Libraries are found by the title stored inside them, not by file name, so a test can tell
    // which edition of a file is open. Null means that none has this title.
    for (void* l = Settings->LibraryDatabases.Head; l; l = HeaderOf(l)->Next)
      if (sCharString(static_cast<LibraryFileDetails*>(l)->General.Name) == title) return static_cast<LibraryFileDetails*>(l);
    return nullptr;
  }
};

// Entries hold the engine's form of a path; it is turned into the native form to be compared with
// an fs::path.
std::u16string FileNameOf(const AutoloadLibrary* entry) { return U16(platform::NativePath(sCharPtr(entry->FileName))); }

TEST_F(AutoloadTest, TheListComesFromTheUserIniAndGoesBackInKeyOrder) {
  const std::u16string ini = U16(UserIni().string());
  auto put = [&](const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Autoload", key, value, ini));
  };
  put(u"Autoload_Entries", u"2");
  put(u"Autoload_1_LibraryType", u"1");
  put(u"Autoload_1_FileName", u"C:\\Libraries\\Fleet.KTL");
  put(u"Autoload_1_Name", u"Fleet");
  put(u"Autoload_1_Location", u"0");
  put(u"Autoload_1_Load", u"1");
  put(u"Autoload_1_CheckSum", u"-5");
  // Type 0 is not a library type, so entry 2 is dropped although it has a file name. That is why
  // one entry is expected here and Autoload_Entries=1 after saving.
  put(u"Autoload_2_LibraryType", u"0");
  put(u"Autoload_2_FileName", u"C:\\Libraries\\Other.KTL");
  ASSERT_EQ(LoadAutoloadLibraryListFromINIFile(), 1);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(sCharString(entries[0]->Name), u"Fleet");
  // The checksum is a signed 32-bit number, so a negative value must survive the text form both
  // ways.
  EXPECT_EQ(entries[0]->CheckSum, -5);
  EXPECT_EQ(entries[0]->LibraryType, 1);

  // With the old file gone, what is found below can only come from the list in memory.
  fs::remove(UserIni());
  ASSERT_EQ(SaveAutoloadLibraryListToINIFile(), 1);
  const std::string text = ReadBytes(UserIni());
  EXPECT_NE(text.find("Autoload_Entries=1\r\n"), std::string::npos);
  size_t at = 0;
  for (const char* key : {"Autoload_1_CheckSum=-5", "Autoload_1_Load=1", "Autoload_1_Location=0",
                          "Autoload_1_LibraryType=1", "Autoload_1_Name=Fleet",
                          "Autoload_1_FileName=C:\\Libraries\\Fleet.KTL"}) {
    // The search starts at the previous find, so a key that stands before its predecessor in the
    // file is not found and the test fails.
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << "\n" << text;
    at = found;
  }
}

// Only the entries whose type key the list holds cost a lookup; which they
// are is what the indexed keys would find.
TEST_F(AutoloadTest, AListThatClaimsMoreEntriesThanItHoldsReadsTheOnesItHolds) {
  // Names are matched whatever their case, and blanks around a key or value are dropped, so entry
  // 9999 is read with type 2. Only entries 3 and 9999 have both a usable type key and a number
  // within the range.
  std::ofstream(UserIni(), std::ios::binary) << "[Autoload]\r\n"
                                                "Autoload_Entries=10000\r\n"
                                                " AUTOLOAD_9999_LIBRARYTYPE = 2\r\n"
                                                "autoload_9999_filename=C:\\Standards\\Car parks.KTS\r\n"
                                                "Autoload_07_LibraryType=1\r\n"  // not how entry 7 is written
                                                "Autoload_07_FileName=C:\\Libraries\\Seven.KTL\r\n"
                                                "Autoload_5_FileName=C:\\Libraries\\Five.KTL\r\n"  // no type
                                                "Autoload_3_LibraryType=1\r\n"
                                                "Autoload_3_FileName=C:\\Libraries\\Three.KTL\r\n"
                                                "Autoload_10001_LibraryType=1\r\n"  // beyond the most there may be
                                                "Autoload_10001_FileName=C:\\Libraries\\Over.KTL\r\n"
                                                "Autoload_3_LibraryType=4\r\n"  // the first key of a name counts
                                                "[autoload]\r\n"
                                                "Autoload_4_LibraryType=1\r\n"  // a later section counts for nothing
                                                "Autoload_4_FileName=C:\\Libraries\\Four.KTL\r\n";
  struct Case {
    const char* claimed;
    std::vector<std::pair<int32_t, std::u16string>> expected;  // type and file name, in order
  };
  // The claimed count is the highest entry number that is read: 10000 takes in 3 and 9999, 9998
  // leaves 9999 out, and 0 reads nothing. The result is in number order, although the file has
  // 9999 first.
  const Case cases[] = {
      {"10000", {{1, u"C:\\Libraries\\Three.KTL"}, {2, u"C:\\Standards\\Car parks.KTS"}}},
      {"9998", {{1, u"C:\\Libraries\\Three.KTL"}}},
      {"0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claimed);
    // Only the count is rewritten; the other keys stay as they were for the next case.
    ASSERT_TRUE(platform::WritePrivateProfileString(u"Autoload", u"Autoload_Entries", U16(c.claimed),
                                                    U16(UserIni().string())));
    // Loading replaces the list of the case before; otherwise its entries would turn up again in
    // the comparison below.
    ASSERT_EQ(LoadAutoloadLibraryListFromINIFile(), 1);
    std::vector<std::pair<int32_t, std::u16string>> read;
    for (const AutoloadLibrary* entry : Entries()) {
      read.emplace_back(entry->LibraryType, sCharString(entry->FileName));
      // None of the entries has its other keys: each reads as 0 or empty.
      EXPECT_EQ(entry->CheckSum, 0);
      EXPECT_EQ(entry->Load, 0);
      EXPECT_EQ(entry->Location, 0);
      EXPECT_EQ(sCharString(entry->Name), u"");
    }
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(AutoloadTest, TheChecksumAddsTheWordsOfTheTimesAndTheSize) {
  const fs::path file = root_.path() / "sum.KTL";
  // The size needs more than 16 bits, which shows how wide the added words are: as 32-bit halves
  // 70000 adds 70000 + 0, whereas 16-bit halves would add 4464 + 1.
  std::ofstream(file) << std::string(70000, 'x');
  const auto times = platform::GetFileTimes(U16(file.string()));
  ASSERT_TRUE(times.has_value());
  uint32_t sum = 0;
  // The sum is unsigned so that it may wrap around at 32 bits; it is turned into the signed form
  // only for the comparison.
  for (uint64_t value : {times->LastWriteTime, times->CreationTime, times->Size})
    sum += static_cast<uint32_t>(value) + static_cast<uint32_t>(value >> 32);
  EXPECT_EQ(AutoloadFileCheckSum(U16(file.string()).c_str()), static_cast<int32_t>(sum));
  // A missing file has no times or size to add, and its checksum is 0.
  EXPECT_EQ(AutoloadFileCheckSum(U16((root_.path() / "none.KTL").string()).c_str()), 0);
}

TEST_F(AutoloadTest, AFolderScanTakesOnlyTheTypesOwnExtension) {
  WriteVehicleLibrary(ProductLibrary() / "Fleet.KTL", u"Fleet");
  // The copy is a valid library, so nothing but its longer extension can keep it out of the list.
  fs::copy_file(ProductLibrary() / "Fleet.KTL", ProductLibrary() / "x.KTLX");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(FileNameOf(entries[0]), U16((ProductLibrary() / "Fleet.KTL").string()));
  EXPECT_EQ(sCharString(entries[0]->Name), u"Fleet");
  EXPECT_EQ(entries[0]->Location, kLocationProduct);
  EXPECT_EQ(entries[0]->Loaded, 1);
  EXPECT_EQ(CountLListElements(&Settings->LibraryDatabases), 1);
  // A file that cannot be read gets no entry.
  std::ofstream(ProductLibrary() / "Broken.KTL") << "not a library";
  // The second scan must neither add the broken file nor enter Fleet.KTL a second time.
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(AutoloadTest, ARenamedFileKeepsTheEntryOfItsLibrary) {
  WriteVehicleLibrary(ProductLibrary() / "Fleet.KTL", u"Fleet");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  AutoloadLibrary* entry = Entries()[0];
  fs::rename(ProductLibrary() / "Fleet.KTL", ProductLibrary() / "Fleet 2019.KTL");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  // The same pointer shows that the entry was given the new file name in place. An entry removed
  // and added anew would lose what the user had set on it.
  EXPECT_EQ(Entries()[0], entry);
  EXPECT_EQ(FileNameOf(entry), U16((ProductLibrary() / "Fleet 2019.KTL").string()));
}

TEST_F(AutoloadTest, AChangedFileIsReloadedOnceAndKeepsItsNewChecksum) {
  const fs::path file = root_.path() / "Own" / "Own.KTL";
  WriteVehicleLibrary(file, u"Own");
  // A first argument of 0 adds a single file, 1 adds a folder. This file lies outside the scanned
  // folders, so it gets into the list only through this call.
  AutoloadLibrary* entry = AddAutoloadLibrary(0, U16(file.string()).c_str());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Loaded, 1);
  EXPECT_EQ(entry->CheckSum, AutoloadFileCheckSum(U16(file.string()).c_str()));
  ASSERT_NE(OpenLibrary(u"Own"), nullptr);

  // Writing the file again changes its times, and with them the checksum that the entry still
  // holds from the first load.
  WriteVehicleLibrary(file, u"Own, second edition");
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  // One indicator for the whole validation, with a maximum of 1 for the one file to reload, and
  // taken down again once.
  EXPECT_EQ(pleaseWait.Shown, 1);
  EXPECT_EQ(pleaseWait.Maximum, 1);
  EXPECT_EQ(pleaseWait.Killed, 1);
  EXPECT_EQ(OpenLibrary(u"Own"), nullptr);
  EXPECT_NE(OpenLibrary(u"Own, second edition"), nullptr);
  EXPECT_EQ(entry->CheckSum, AutoloadFileCheckSum(U16(file.string()).c_str()));
  EXPECT_EQ(sCharString(entry->Name), u"Own, second edition");

  // The record adds up over the test, so it is reset to show that the second validation reloads
  // nothing. That holds only if the first one stored the new checksum.
  pleaseWait = {};
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  EXPECT_EQ(pleaseWait.Shown, 0);
  EXPECT_EQ(CountLListElements(&Settings->LibraryDatabases), 1);
}

TEST_F(AutoloadTest, ALibraryOpenForEditingIsNotUnloaded) {
  const fs::path file = root_.path() / "Own" / "Own.KTL";
  WriteVehicleLibrary(file, u"Own");
  AutoloadLibrary* entry = AddAutoloadLibrary(0, U16(file.string()).c_str());
  ASSERT_NE(entry, nullptr);
  // Taken before the file is written again, to compare with afterwards.
  const int32_t checkSum = entry->CheckSum;
  LibraryFileDetails* library = OpenLibrary(u"Own");
  ASSERT_NE(library, nullptr);
  // Access mode 2 marks a vehicle library as open for editing. Unloading it would throw away the
  // user's unsaved changes.
  library->AccessMode = 2;
  WriteVehicleLibrary(file, u"Own, changed elsewhere");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  EXPECT_EQ(OpenLibrary(u"Own"), library);
  EXPECT_EQ(entry->Loaded, 1);
  // The old checksum is kept on purpose: it still differs from the file's, so the change has not
  // been marked as dealt with.
  EXPECT_EQ(entry->CheckSum, checkSum);
}

// Every kind asks the same question before a changed file replaces its
// library: a library open for editing stays as it is, whatever its kind.
TEST_F(AutoloadTest, NoKindUnloadsALibraryOpenForEditing) {
  // One kind of library: how to write a file of it and how to mark an open one as being edited,
  // which is AccessMode for vehicles and AccessLevel for the other three. The lambdas capture
  // nothing, so they fit plain function pointers.
  struct Case {
    int32_t Type;
    const char* File;
    void (*Write)(const fs::path& path, const char16_t* title);
    void (*OpenForEditing)(void* library);
  };
  const Case cases[] = {
      {kLibraryTypeVehicle, "Own.KTL", WriteVehicleLibrary,
       [](void* library) { static_cast<LibraryFileDetails*>(library)->AccessMode = 2; }},
      {kLibraryTypeParking, "Own.KTS",
       [](const fs::path& path, const char16_t* title) {
         ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, title);
         ASSERT_EQ(WriteOutParkingStandard(file, U16(path.string()).c_str(), 0), 1);
         DropParkingLayoutStandardFile(&file);
       },
       [](void* library) { static_cast<ParkingLayoutStandardFile*>(library)->AccessLevel = 2; }},
      {kLibraryTypeBoardingBridge, "Own.KTB",
       [](const fs::path& path, const char16_t* title) {
         BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(nullptr, title);
         ASSERT_EQ(WriteOutBoardingBridgeLibrary(file, U16(path.string()).c_str()), 1);
         DropBoardingBridgeLibraryFile(&file);
       },
       [](void* library) { static_cast<BoardingBridgeLibraryFile*>(library)->AccessLevel = 2; }},
      {kLibraryTypeJunction, "Own.KTJ",
       [](const fs::path& path, const char16_t* title) {
         LibraryStandardFile* file = NewJunctionStandardFile(nullptr, title);
         ASSERT_EQ(WriteOutJunctionStandard(file, U16(path.string()).c_str(), 0), 1);
         DropJunctionStandardFile(&file);
       },
       [](void* library) { static_cast<LibraryStandardFile*>(library)->AccessLevel = 2; }},
  };
  for (const Case& c : cases) {
    const LibraryKind* kind = FindLibraryKind(c.Type);
    ASSERT_NE(kind, nullptr) << c.File;
    const fs::path file = root_.path() / "Own" / c.File;
    fs::create_directories(file.parent_path());
    c.Write(file, u"Own");
    AutoloadLibrary* entry = AddAutoloadLibrary(0, U16(file.string()).c_str());
    ASSERT_NE(entry, nullptr) << c.File;
    const int32_t checkSum = entry->CheckSum;
    // The kind names its list in Settings through a member pointer, so one loop serves the four
    // kinds. Each has a list of its own, which is why the count is 1 although the libraries of
    // earlier cases are still open.
    LinkedList& pool = Settings->*kind->Pool;
    ASSERT_EQ(CountLListElements(&pool), 1) << c.File;
    void* library = pool.Head;
    c.OpenForEditing(library);

    c.Write(file, u"Own, changed elsewhere");
    // This also looks at the files of the earlier cases again, whose libraries are still marked as
    // open for editing.
    ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
    EXPECT_EQ(CountLListElements(&pool), 1) << c.File;
    // The same pointer means that the library was neither closed nor replaced by a fresh copy,
    // which the count alone would not show.
    EXPECT_EQ(pool.Head, library) << c.File;
    EXPECT_EQ(entry->Loaded, 1) << c.File;
    EXPECT_EQ(entry->CheckSum, checkSum) << c.File;
  }
}

TEST_F(AutoloadTest, AUserFileThatCannotLoadStaysMarked) {
  const fs::path file = root_.path() / "Own" / "Broken.KTL";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "not a library";
  AutoloadLibrary* entry = AddAutoloadLibrary(0, U16(file.string()).c_str());
  ASSERT_NE(entry, nullptr);
  // A file the user added keeps its entry even when it cannot be read, unlike a broken file found
  // by a folder scan, which gets none.
  EXPECT_EQ(entry->NotLoadable, 1);
  // The file was read as the user wants it: it is not tried again.
  EXPECT_EQ(entry->Loaded, 1);
  // There is no title to read, so the name is taken from the file name without its extension.
  EXPECT_EQ(sCharString(entry->Name), u"Broken");
  EXPECT_EQ(AddAutoloadLibrary(0, U16((root_.path() / "Own" / "notes.txt").string()).c_str()), nullptr);
  ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 0), 1);
  // Loaded is already 1, so autoload finds nothing to do and does not bring up the indicator.
  EXPECT_EQ(pleaseWait.Shown, 0);
  EXPECT_EQ(entry->NotLoadable, 1);

  // Once mended, the changed file is loaded by the next validation.
  WriteVehicleLibrary(file, u"Mended");
  // The mended file has a new checksum, and that is what leads to another try. Success clears
  // NotLoadable and puts the real title in place of the name taken from the file.
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  EXPECT_EQ(entry->NotLoadable, 0);
  EXPECT_EQ(entry->Loaded, 1);
  EXPECT_EQ(sCharString(entry->Name), u"Mended");
  EXPECT_NE(OpenLibrary(u"Mended"), nullptr);
}

// A library file of a scanned folder that can no longer be read is reloaded
// once: its new checksum is kept, so the next validation finds no change.
TEST_F(AutoloadTest, AFileThatTurnedUnreadableIsTriedOnceUntilItChangesAgain) {
  const fs::path file = ProductLibrary() / "Fleet.KTL";
  WriteVehicleLibrary(file, u"Fleet");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  AutoloadLibrary* entry = Entries()[0];
  ASSERT_NE(OpenLibrary(u"Fleet"), nullptr);

  std::ofstream(file, std::ios::trunc) << "no longer a library";
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  EXPECT_EQ(pleaseWait.Shown, 1);
  // The old library is closed even though nothing can take its place.
  EXPECT_EQ(OpenLibrary(u"Fleet"), nullptr);
  // The entry was made while the file was still good, so it stays and is marked instead of being
  // dropped.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(entry->NotLoadable, 1);
  EXPECT_EQ(entry->CheckSum, AutoloadFileCheckSum(U16(file.string()).c_str()));

  pleaseWait = {};
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  // Autoload must leave the marked entry alone too; otherwise each pass would try the same
  // unreadable file again.
  ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 0), 1);
  EXPECT_EQ(pleaseWait.Shown, 0);
}

TEST_F(AutoloadTest, AddingAFolderTwiceEnablesTheExistingEntry) {
  const fs::path folder = root_.path() / "Team";
  WriteVehicleLibrary(folder / "Team.KTL", u"Team");
  AutoloadLibrary* entry = AddAutoloadLibrary(1, U16(folder.string()).c_str());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->LibraryType, kLibraryTypeFolder);
  // A user folder has a location number of its own, counted up from kLocationUserFolders. Its
  // files carry the same number, and that ties them to the folder.
  EXPECT_EQ(entry->Location, kLocationUserFolders + 1);
  // Its file was found by the validation that followed.
  ASSERT_EQ(Entries().size(), 2u);
  AutoloadLibrary* file = Entries()[1];
  EXPECT_EQ(file->Location, entry->Location);
  // Both are switched off by hand, so that the second add has something to enable.
  entry->Load = 0;
  file->Load = 0;
  // The trailing slash spells the same folder differently, and it must still be recognised. Null
  // here means that no new entry was made, not that the call did nothing.
  EXPECT_EQ(AddAutoloadLibrary(1, U16(folder.string() + "/").c_str()), nullptr);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(entry->Load, 1);
  EXPECT_EQ(file->Load, 1);
  // Removing the folder removes its files too.
  EXPECT_EQ(RemoveAutoloadLibrary(entry), 1);
  EXPECT_TRUE(Entries().empty());
}

// An entry found in one of the fixed folders is only switched off: the next
// scan finds it again as it is instead of adding the file anew.
TEST_F(AutoloadTest, RemovingAnEntryOfAFixedFolderSwitchesItOff) {
  WriteVehicleLibrary(ProductLibrary() / "Fleet.KTL", u"Fleet");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  AutoloadLibrary* entry = Entries()[0];
  EXPECT_EQ(RemoveAutoloadLibrary(entry), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0], entry);
  EXPECT_EQ(entry->Load, 0);
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0], entry);
  // The scan finds the file again but must not undo the user's choice, so Load stays 0.
  EXPECT_EQ(entry->Load, 0);
}

TEST_F(AutoloadTest, TheCacheFollowsTheSharedFolder) {
  const fs::path shared = root_.path() / "Shared";
  const fs::path cache = fs::path(platform::NativePath(Settings->CachedDataDir));
  WriteVehicleLibrary(shared / "Fleet.KTL", u"Fleet, shared");
  // Same file name but other content: the copy in the cache has to be replaced by the shared one,
  // not merely kept because it exists.
  WriteVehicleLibrary(cache / "Fleet.KTL", u"Fleet, old copy");
  // Has no counterpart in the shared folder, so bringing the cache up to date must delete it.
  WriteVehicleLibrary(cache / "Gone.KTL", u"Gone");
  CopyText(Settings->SharedDataDirectory, 512, U16(shared.string()));
  Settings->CachedSharedDataDirectory = 1;
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  EXPECT_FALSE(fs::exists(cache / "Gone.KTL"));
  EXPECT_EQ(ReadBytes(cache / "Fleet.KTL"), ReadBytes(shared / "Fleet.KTL"));
  // Copying must leave nothing else behind in the cache, such as a half-written or temporary file.
  for (const auto& item : fs::directory_iterator(cache)) EXPECT_EQ(item.path().extension(), ".KTL");
  // The library is read from the cache and keeps the shared folder's path.
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0]->Location, kLocationShared);
  LibraryFileDetails* library = OpenLibrary(u"Fleet, shared");
  ASSERT_NE(library, nullptr);
  // Keeping the shared path lets the open library be matched with its entry, although the bytes
  // were read from the cache.
  EXPECT_EQ(platform::NativePath(library->FilePath), (shared / "Fleet.KTL").string());
  EXPECT_TRUE(IsSameLibraryFile(library->FilePath, sCharPtr(Entries()[0]->FileName)));
}

// Without caching the shared folder itself is read, and no copy is made.
TEST_F(AutoloadTest, WithoutCachingTheSharedFolderItselfIsRead) {
  const fs::path shared = root_.path() / "Shared";
  const fs::path cache = fs::path(platform::NativePath(Settings->CachedDataDir));
  WriteVehicleLibrary(shared / "Fleet.KTL", u"Fleet, shared");
  CopyText(Settings->SharedDataDirectory, 512, U16(shared.string()));
  Settings->CachedSharedDataDirectory = 0;
  // Checked first because a shared folder marked as unavailable would send the reading to the
  // cache, whatever the caching setting says.
  ASSERT_EQ(Settings->SharedDataUnavailable, 0);
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0]->Location, kLocationShared);
  EXPECT_EQ(FileNameOf(Entries()[0]), U16((shared / "Fleet.KTL").string()));
  EXPECT_FALSE(fs::exists(cache / "Fleet.KTL"));
  LibraryFileDetails* library = OpenLibrary(u"Fleet, shared");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(platform::NativePath(library->FilePath), (shared / "Fleet.KTL").string());
}

TEST_F(AutoloadTest, AMissingSharedFolderIsReportedOnceAndTheCacheIsUsed) {
  AllowBoxes();
  const fs::path cache = fs::path(platform::NativePath(Settings->CachedDataDir));
  WriteVehicleLibrary(cache / "Fleet.KTL", u"Fleet, cached");
  // This folder is never created, which is how the test makes the shared data unavailable.
  CopyText(Settings->SharedDataDirectory, 512, U16((root_.path() / "Offline").string()));
  Settings->CachedSharedDataDirectory = 1;
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  // rfind with position 0 looks only at the very start, so this checks that the text begins with
  // the sentence.
  EXPECT_EQ(services_.boxes[0].Text.rfind(u"Your Shared Data directory is unavailable.", 0), 0u);
  // The mask keeps the icon bits of the box type and leaves the button bits out.
  EXPECT_EQ(services_.boxes[0].Type & 0xF0, platform::MB_ICONWARNING);
  EXPECT_EQ(Settings->SharedDataUnavailable, 1);
  // The folder is still missing, but the box count must stay at 1.
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  EXPECT_EQ(services_.boxes.size(), 1u);
  ASSERT_EQ(Entries().size(), 1u);
  // The entry counts as shared, although its file was read from the cache.
  EXPECT_EQ(Entries()[0]->Location, kLocationShared);
  EXPECT_NE(OpenLibrary(u"Fleet, cached"), nullptr);
}

// The list of a session whose shared folder setting has since been cleared:
// nothing else changed, yet the entries of the old shared folder go, and
// autoload no longer reads that folder.
TEST_F(AutoloadTest, EntriesOfAClearedSharedFolderAreForgotten) {
  const fs::path shared = root_.path() / "Shared";
  WriteVehicleLibrary(shared / "Fleet.KTL", u"Fleet, shared");
  CopyText(Settings->SharedDataDirectory, 512, U16(shared.string()));
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0]->Location, kLocationShared);
  // Puts the shared folder's entry into the user ini, from which the next session below reads it
  // back.
  ASSERT_EQ(SaveAutoloadLibraryListToINIFile(), 1);

  // The next session: no libraries open, the list read back, no shared folder.
  while (auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head))
    CloseLibraryDatabase(nullptr, &library);
  // Only the setting is cleared. The file is still in its folder, so an entry left in the list
  // could still be loaded from there.
  Settings->SharedDataDirectory[0] = u'\0';
  ASSERT_EQ(LoadAutoloadLibraryListFromINIFile(), 1);
  // Reading the list keeps the entry; it is the validation that compares it with the settings and
  // drops it.
  ASSERT_EQ(Entries().size(), 1u);
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  EXPECT_TRUE(Entries().empty());
  // Forgetting entries loads nothing, so the indicator must not appear.
  EXPECT_EQ(pleaseWait.Shown, 0);
  ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 1), 1);
  EXPECT_EQ(OpenLibrary(u"Fleet, shared"), nullptr);
  EXPECT_EQ(CountLListElements(&Settings->LibraryDatabases), 0);
}

// A folder the user switched off: a file that appears in it is no change
// for the validation, which then shows nothing and loads nothing.
TEST_F(AutoloadTest, ASwitchedOffFolderChangesNothingForTheValidation) {
  const fs::path folder = root_.path() / "Team";
  WriteVehicleLibrary(folder / "Team.KTL", u"Team");
  AutoloadLibrary* entry = AddAutoloadLibrary(1, U16(folder.string()).c_str());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(Entries().size(), 2u);
  // Only the folder's own entry is switched off; that of Team.KTL stays enabled.
  entry->Load = 0;
  WriteVehicleLibrary(folder / "Extra.KTL", u"Extra");
  // Adding the folder has already loaded Team.KTL, so the record starts again from zero here.
  pleaseWait = {};
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  EXPECT_EQ(pleaseWait.Shown, 0);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(OpenLibrary(u"Extra"), nullptr);

  // Switched on again, the same validation finds the new file.
  entry->Load = 1;
  ASSERT_EQ(ValidateAutoloadLibraryLists(0), 1);
  EXPECT_EQ(pleaseWait.Shown, 1);
  // Only Extra.KTL is left to load, as Team.KTL is open already. The three entries are the folder
  // and its two files.
  EXPECT_EQ(pleaseWait.Maximum, 1);
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_NE(OpenLibrary(u"Extra"), nullptr);
}

// The files found in a folder the user added are autoloaded only while the
// folder's own entry is in the list and enabled.
TEST_F(AutoloadTest, TheFilesOfAFolderAreAutoloadedOnlyWhileItsEntryIsEnabled) {
  const fs::path folder = root_.path() / "Team";
  WriteVehicleLibrary(folder / "Team.KTL", u"Team");
  AutoloadLibrary* entry = AddAutoloadLibrary(1, U16(folder.string()).c_str());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(Entries().size(), 2u);
  AutoloadLibrary* file = Entries()[1];
  ASSERT_EQ(file->Location, kLocationUserFolders + 1);
  ASSERT_EQ(file->Load, 1);
  const auto unload = [&] {
    while (auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head))
      CloseLibraryDatabase(nullptr, &library);
    // Closing the library here leaves the entry's mark alone, and autoload passes over an entry
    // marked as loaded. Without this reset the later cases would load nothing, whatever the
    // folder's switch says.
    file->Loaded = 0;
    pleaseWait = {};
  };

  struct Case {
    const char* what;
    int32_t folderLoad;
    int32_t loaded;  // the file's entry afterwards, and the libraries open
  };
  // The file's own Load stays 1 in both cases, so the folder's switch alone decides. The expected
  // value also serves for the indicator, which is shown once when there is something to load and
  // not at all otherwise.
  const Case cases[] = {{"folder switched off", 0, 0}, {"folder switched on", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unload();
    entry->Load = c.folderLoad;
    ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 0), 1);
    EXPECT_EQ(file->Loaded, c.loaded);
    EXPECT_EQ(CountLListElements(&Settings->LibraryDatabases), c.loaded);
    EXPECT_EQ(pleaseWait.Shown, c.loaded);
  }

  // Without the folder's entry its files are no longer autoloaded either.
  unload();
  // The entry is taken out by hand because RemoveAutoloadLibrary would remove the folder's files
  // with it, and the test needs the file's entry to remain.
  CopyTosChar("AutoloadTest", __LINE__, &entry->FileName, nullptr);
  // Unlinking uses the entry's list header, so it has to come before the memory is released.
  RemoveFromList(entry);
  ReleaseMemory(entry, "AutoloadTest", __LINE__);
  ASSERT_EQ(Entries().size(), 1u);
  ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 1), 1);
  EXPECT_EQ(file->Loaded, 0);
  EXPECT_EQ(OpenLibrary(u"Team"), nullptr);
}

TEST_F(AutoloadTest, LockFilesOfLibraries) {
  const fs::path library = root_.path() / "Team" / "Team.KTL";
  WriteVehicleLibrary(library, u"Team");
  const std::u16string path = U16(library.string());
  const fs::path lock = library.string() + "Locked";
  // In the calls below the result is 1 when the lock was taken or the user chose to go on, 0 when
  // this user holds the lock already, and -1 when the file is not to be opened for editing.
  // readOnly is set only where the lock cannot be written.
  int32_t readOnly = 0;

  // The same user on the same machine holds it already the second time.
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 1);
  const std::string content = ReadBytes(lock);
  // The time itself changes from run to run, so only its key is compared.
  EXPECT_NE(content.find("[Data]\r\nUser=tester\r\nTime="), std::string::npos);
  EXPECT_NE(content.find("Machine=testbench"), std::string::npos);
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 0);

  // Another user is asked; a question that can only be printed is a No.
  services_.loginName = u"other";
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), -1);
  AllowBoxes();
  // One answer for each of the next two calls, used in this order.
  services_.answers = {platform::IDYES, platform::IDNO};
  // A Yes lets the other user go on but does not hand over the lock: the next call asks again, and
  // the lock still belongs to tester further down.
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 1);
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), -1);
  ASSERT_EQ(services_.boxes.size(), 2u);
  EXPECT_EQ(services_.boxes[0].Text.rfind(u"This file was unlocked by tester at ", 0), 0u);
  EXPECT_EQ(services_.boxes[0].Type & 0x0F, platform::MB_YESNO);
  EXPECT_EQ(readOnly, 0);
  // Nobody but its holder takes the lock away.
  EXPECT_EQ(UnlockCorvaldFile(path.c_str()), 1);
  EXPECT_TRUE(fs::exists(lock));
  services_.loginName = u"tester";
  EXPECT_EQ(UnlockCorvaldFile(path.c_str()), 1);
  EXPECT_FALSE(fs::exists(lock));

  // A lock that cannot be written, and a library that is not there.
  fs::create_directories(lock);
  services_.boxes.clear();
  services_.answers = {platform::IDYES};
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 1);
  // The user chose to go on without a lock, so the caller learns here that the file can only be
  // read.
  EXPECT_EQ(readOnly, 1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text.rfind(u"You do not have sufficient access rights to save this file", 0), 0u);
  services_.answers = {platform::IDNO};
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, U16((root_.path() / "Gone.KTL").string()).c_str(), &readOnly), -1);
  // The list was not emptied after the call before, so this question is the second box.
  ASSERT_EQ(services_.boxes.size(), 2u);
  EXPECT_EQ(services_.boxes[1].Text.rfind(u"Unable to access the current location of this file.", 0), 0u);
  // An empty name has no file to lock, and the caller may go on.
  EXPECT_EQ(WarnIfCorvaldFileIsLocked(nullptr, u"", &readOnly), 1);
}

TEST_F(AutoloadTest, LibraryFoldersByPosition) {
  char16_t folder[512];
  int32_t position = 0;
  // The position is both input and output: the call gives the folder at that position, adds the
  // text of the last argument and moves on by one.
  ASSERT_EQ(EnumateSweptonDirectories(&position, folder, 512, u"\\Vehicles"), 1);
  EXPECT_EQ(std::u16string(folder), std::u16string(Settings->ProductLibraryDir) + u"\\Vehicles");
  EXPECT_EQ(position, 1);
  ASSERT_EQ(EnumateSweptonDirectories(&position, folder, 512, u""), 1);
  EXPECT_EQ(std::u16string(folder), std::u16string(Settings->ActiveSystemSettings.LibraryDirectory));
  // The output has room for only 8 characters. The call still succeeds and moves on, so one long
  // folder does not end the walk; the caller has to pass over an empty result.
  ASSERT_EQ(EnumateSweptonDirectories(&position, folder, 8, u""), 1);
  EXPECT_EQ(std::u16string(folder), u"");  // too long for the output
  EXPECT_EQ(position, 3);
  // Position 3 lies past the last folder, and -1 is what ends a caller's loop.
  EXPECT_EQ(EnumateSweptonDirectories(&position, folder, 512, u""), -1);
  position = 0;
  // Position 0 was good above, so it is the missing output that is refused here.
  EXPECT_EQ(EnumateSweptonDirectories(&position, nullptr, 512, u""), -1);
}

// A library file is of one of the four kinds or of the reserved types after
// them (1 to 8); a folder (-1), no type (0) and any later number are not
// library types.
TEST(LibraryTypeTest, OnlyTheTypesOneToEightAreLibraryTypes) {
  const struct {
    int32_t Type;
    // A refused type gives -1, not 0, so callers have to compare the result with 1 rather than use
    // it as a truth value.
    int32_t Valid;
  } cases[] = {{-1, -1}, {0, -1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}, {8, 1}, {9, -1}, {501, -1}};
  for (const auto& c : cases) EXPECT_EQ(LibraryTypeIsValid(c.Type), c.Valid) << c.Type;
}

TEST_F(AutoloadTest, AutoloadLoadsTheEnabledEntriesOfAType) {
  WriteVehicleLibrary(ProductLibrary() / "Fleet.KTL", u"Fleet");
  WriteVehicleLibrary(ProductLibrary() / "Spare.KTL", u"Spare");
  ASSERT_EQ(ValidateAutoloadLibraryLists(1), 1);
  ASSERT_EQ(Entries().size(), 2u);
  // Taken out of the pool; one entry is no longer wanted.
  for (AutoloadLibrary* entry : Entries()) entry->Loaded = 0;
  while (auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head))
    CloseLibraryDatabase(nullptr, &library);
  // Relies on the scan having listed Fleet.KTL before Spare.KTL; the checks below would fail in
  // the other order.
  Entries()[1]->Load = 0;
  ASSERT_EQ(AutoloadLibraries(kLibraryTypeVehicle, 0, 0), 1);
  EXPECT_NE(OpenLibrary(u"Fleet"), nullptr);
  EXPECT_EQ(OpenLibrary(u"Spare"), nullptr);
  EXPECT_EQ(pleaseWait.Shown, 1);
  // The maximum counts only what will be loaded, one of the two entries, so the indicator can
  // reach its end.
  EXPECT_EQ(pleaseWait.Maximum, 1);
}

}  // namespace
