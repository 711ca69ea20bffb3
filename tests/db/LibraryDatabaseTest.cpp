// Library databases: creation by type, closing, users and sign-on, saving to
// a new file and in place, opening (duplicates, legacy formats) and the
// legacy library index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFile.h"
#include "db/DB_Password.h"
#include "platform/folders.h"
#include "tests/db/DataFileTestSupport.h"

namespace {
namespace db_library_database_test {

namespace fs = std::filesystem;
using library_builder::Library;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

constexpr char kTest[] = "LibraryDatabaseTest";

// Compares addresses only and reads nothing of the library itself; the walk follows the Next links
// from the head of the engine's list to its null end.
bool Listed(const LibraryFileDetails* library) {
  for (void* item = Settings->LibraryDatabases.Head; item; item = HeaderOf(item)->Next)
    if (item == library) return true;
  return false;
}

std::vector<uint8_t> Bytes(const fs::path& path) { return data_file_test::FileBytes(path); }

// Binary mode writes the line ends as given, which the legacy index tests need because they mix
// "\r\n" and "\n". The stream closes at the end of the function, so the file is complete when the
// caller reads it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A user appended to a library's list.
User* AddUser(LibraryFileDetails* library, const char16_t* name, int32_t level, const char16_t* password = nullptr) {
  auto* user = AllocateRecord<User>(kStructIdUser, kTest, __LINE__);
  user->Header.Parent = library;
  // Without a name the field stays as allocated, and that makes the record the unnamed user whom
  // SignOnLibraryUser looks for.
  if (name) CopyTosChar(kTest, __LINE__, &user->General.Name, name);
  user->AccessLevel = level;
  if (password) {
    CopyTosChar(kTest, __LINE__, &user->Password, password);
    // Hashing must come first, while the field still holds the plain text. Scrambled first, the
    // hash would be taken of the scrambled text and the password given later would not match it.
    HashPlainUserPassword(&user->Password);
    ScrambleUserPassword(user->Password);
  }
  AddToLList(user, &library->Users);
  return user;
}

// Calls of the legacy vehicle import (ImportOldSweptonVehicle).
struct ImportCall {
  LibraryFileDetails* Library;
  int32_t GroupOMID;
  std::u16string Path;
};
// Global because the import service is stored in its slot as a plain function, which cannot carry
// a test's own state. SetUp empties it, so calls do not run over from one test to the next.
std::vector<ImportCall> imports;
int32_t importResult = 1;
// The call is recorded before the status is returned, so a failing import is counted too. The path
// is copied into a string and no longer depends on the engine's buffer.
int32_t RecordImport(LibraryFileDetails* library, int32_t groupOMID, const char16_t* path) {
  imports.push_back({library, groupOMID, path});
  return importResult;
}

// The please-wait indicator of the user-interface module, recorded: each
// showing as "title / text / maximum", each closing as "kill".
std::vector<std::u16string> indicator;
// A null title or text becomes an empty string. A showing titled "Loading Library" with no text
// and a maximum of 100 is thus recorded as "Loading Library /  / 100", with two spaces between the
// slashes.
int32_t RecordIndicatorShow(WindowHandle, const char16_t* title, const char16_t* text, int32_t maximum, int32_t) {
  indicator.push_back(std::u16string(title ? title : u"") + u" / " + (text ? text : u"") + u" / " +
                      U16(std::to_string(maximum)));
  return 1;
}
int32_t RecordIndicatorKill() {
  indicator.push_back(u"kill");
  return 1;
}

// The chunks of a data file cannot be had: no library can be written.
bool FailStreamBuffers(int32_t structId, int32_t) { return structId == kStructIdWrittenStreamBuffer; }

// Fixture with a temporary folder for each test. It resets what the tests change outside their own
// variables: the hash iterations, the recorded imports, the allocation hook and the import slot.
class LibraryDatabaseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A small iteration count keeps the password hashing in these tests quick; TearDown sets it
    // back to 0.
    SetPasswordHashIterations(10);
    imports.clear();
    importResult = 1;
  }
  void TearDown() override {
    // Done here as well as in the test that sets the hook, because a failed ASSERT leaves a test
    // before its own reset. The resets come before the base TearDown, while Settings can still be
    // written.
    SetAllocationFailureHook(nullptr);
    SetPasswordHashIterations(0);
    StoreSlot<slot::ImportOldSweptonVehicle>(Settings, nullptr);
    EngineTest::TearDown();
  }
  fs::path File(const std::string& name) const { return folder_.path() / name; }
  std::u16string PathOf(const std::string& name) const { return U16(File(name).string()); }
  // A library file written from a new library of that name.
  void WriteLibraryFile(const std::string& file, const char16_t* name) {
    // The library is a local pool, gone when the helper returns, so the file alone is left. A
    // failed ASSERT here returns from the helper but not from the test that called it.
    Library library(kLibraryInMemoryPool, name);
    ASSERT_EQ(WriteOutVehicleLibrary(library, PathOf(file).c_str()), 1);
  }

  testing_support::TempDir folder_;
};

TEST_F(LibraryDatabaseTest, CreatedLibrariesByType) {
  struct Case {
    const char* what;
    int32_t type;
    const char16_t* name;
    std::u16string expectedName;
    int32_t untitled;
    bool listed;
    int32_t users, types, categories, classifications, features;
  };
  // A missing name gives "(Unnamed)" or, for a pool, "Pool", and marks the library untitled. A
  // bare library drops even a given name, yet is not untitled, and starts without default users or
  // reference records.
  const Case cases[] = {
      {"a library of another type, unnamed", 5, nullptr, u"(Unnamed)", 1, true, 2, 68, 96, 3, 12},
      {"a pool, unnamed", kLibraryInMemoryPool, nullptr, u"Pool", 1, false, 2, 68, 96, 3, 12},
      {"a pool with a name", kLibraryInMemoryPool, u"Fleet", u"Fleet", 0, false, 2, 68, 96, 3, 12},
      {"a bare library", kLibraryBare, u"Ignored", u"", 0, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryFileDetails* library = nullptr;
    ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, c.type, c.name, &library), 1);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->DBType, c.type);
    EXPECT_EQ(sCharString(library->General.Name), c.expectedName);
    EXPECT_EQ(library->Untitled, c.untitled);
    EXPECT_EQ(Listed(library), c.listed);
    EXPECT_EQ(CountLListElements(&library->Users), c.users);
    EXPECT_EQ(CountLListElements(&library->Types), c.types);
    EXPECT_EQ(CountLListElements(&library->Categories), c.categories);
    EXPECT_EQ(CountLListElements(&library->Classifications), c.classifications);
    EXPECT_EQ(CountLListElements(&library->Features), c.features);
    // Equal counters mean that the object map counts as up to date. Adding a record raises the
    // first counter and leaves the second behind until the map is validated again.
    EXPECT_EQ(library->CurrentIDCounter, 1000);
    EXPECT_EQ(library->ValidatedIDCounter, 1000);
    EXPECT_EQ(library->AccessMode, kAccessFull);
    // The version stands here as a plain number, as it does in SavingToANewTemporaryFile; a change
    // of the version that is written needs both changed.
    EXPECT_EQ(library->DBFileVersion, 190010);
    // 32 hexadecimal digits and 4 hyphens, in groups of 8, 4, 4, 4 and 12, without braces.
    EXPECT_EQ(sCharLen(library->GUID), 36);
    EXPECT_EQ(CloseLibraryDatabase(nullptr, &library), 1);
    // Closing also clears the caller's pointer, so no round of the loop can go on using a freed
    // library.
    EXPECT_EQ(library, nullptr);
  }
}

TEST_F(LibraryDatabaseTest, CreatedLibrariesHaveTheirOwnGuids) {
  Library a, b;
  EXPECT_NE(sCharString(a->GUID), sCharString(b->GUID));
  // Version 4, RFC variant.
  const std::u16string guid = sCharString(a->GUID);
  // Two groups and two hyphens take 8 + 1 + 4 + 1 = 14 characters, so index 14 is the first digit
  // of the third group, which holds the version.
  EXPECT_EQ(guid[14], u'4');
  // Index 19 is the first digit of the fourth group, 14 + 4 + 1. Its two top bits are 10 in this
  // variant, which leaves 8, 9, a and b, expected here in lower case.
  EXPECT_NE(std::u16string(u"89ab").find(guid[19]), std::u16string::npos);
}

TEST_F(LibraryDatabaseTest, CloseUnlinksFreesAndRefusesOtherRecords) {
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, 1, u"Listed", &library), 1);
  // Gives the close records of several kinds to free, not just an empty library.
  library_builder::AddArticulatedVehicle(library);
  ASSERT_TRUE(Listed(library));
  EXPECT_EQ(CloseLibraryDatabase(nullptr, &library), 1);
  EXPECT_EQ(library, nullptr);
  // The head is null only because this test lists a single library.
  EXPECT_EQ(Settings->LibraryDatabases.Head, nullptr);

  EXPECT_EQ(CloseLibraryDatabase(nullptr, nullptr), -1);
  LibraryFileDetails* none = nullptr;
  EXPECT_EQ(CloseLibraryDatabase(nullptr, &none), -1);
  auto* user = AllocateRecord<User>(kStructIdUser, kTest, __LINE__);
  // A user record under a library's type: the close has to tell the kind from the record itself,
  // since the pointer's type says nothing. A refusal leaves both the record and the pointer with
  // the caller, who releases the record below.
  auto* notALibrary = reinterpret_cast<LibraryFileDetails*>(user);
  EXPECT_EQ(CloseLibraryDatabase(nullptr, &notALibrary), -1);
  EXPECT_EQ(notALibrary, reinterpret_cast<LibraryFileDetails*>(user));
  ReleaseMemory(user, kTest, __LINE__);
}

TEST_F(LibraryDatabaseTest, DefaultUsersAreTheMakerAndTheUnnamedUser) {
  for (int32_t readOnly : {0, 1}) {
    SCOPED_TRACE(readOnly);
    // The list stands outside any library. The address of owner serves merely as the Parent value
    // that the unnamed user has to carry, and its content is of no matter.
    LinkedList users;
    int32_t owner = 0;
    ASSERT_EQ(AddDefaultUserToUsersTable(&users.Head, &users.Tail, &owner, readOnly), 1);
    ASSERT_EQ(CountLListElements(&users), 2);
    auto* maker = static_cast<User*>(users.Head);
    auto* unnamed = static_cast<User*>(users.Tail);
    EXPECT_EQ(sCharString(maker->General.Name), u"BRDL");
    EXPECT_EQ(maker->General.ID, -1);
    EXPECT_EQ(maker->AccessLevel, kAccessFull);
    EXPECT_EQ(sCharLen(unnamed->General.Name), 0);
    EXPECT_EQ(unnamed->General.ID, 1);
    // The read-only wish lowers the unnamed user alone; the maker keeps full access in both
    // rounds.
    EXPECT_EQ(unnamed->AccessLevel, readOnly ? kAccessReadOnly : kAccessFull);
    EXPECT_EQ(unnamed->Header.Parent, &owner);
    EXPECT_EQ(unnamed->General.Library, nullptr);
    EXPECT_EQ(ReleaseUserList(maker), 1);
  }
}

TEST_F(LibraryDatabaseTest, UserListDetails) {
  struct Case {
    const char* what;
    int32_t ownerLevel;
    int32_t userLevel;  // 0: no other user
    bool password;
    int32_t locked, best, withPassword;
  };
  // The maker is written in lower case below, so the name is matched without regard to case. The
  // best level is that of the users other than the maker who have no password, and -1 if there are
  // none: a maker at 3 with a planner at 2 gives locked 1 and best 2, while the same maker with a
  // planner at 3 gives locked 0 and best 3.
  const Case cases[] = {
      {"a user free to edit unlocks the maker's library", 3, 3, false, 0, 3, 0},
      {"a user with a password does not", 3, 3, true, 1, -1, 1},
      {"a read-only user does not", 3, 1, false, 1, 1, 0},
      {"a user at level 2 does not", 3, 2, false, 1, 2, 0},
      {"a user above level 3 does", 3, 4, false, 0, 4, 0},
      {"the maker alone locks", 3, 0, false, 1, -1, 0},
      {"a maker without full access never locks", 1, 0, false, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library(kLibraryBare);
    AddUser(library, u"brdl", c.ownerLevel);
    if (c.userLevel) AddUser(library, u"Planner", c.userLevel, c.password ? u"secret" : nullptr);
    // No case expects -9, so a result that is not written shows up.
    int32_t locked = -9, best = -9, withPassword = -9;
    ASSERT_EQ(GetUserListDetails(static_cast<User*>(library->Users.Head), &locked, &best, &withPassword), 1);
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(best, c.best);
    EXPECT_EQ(withPassword, c.withPassword);
  }
  // A null list is refused even though the three results are null as well.
  EXPECT_EQ(GetUserListDetails(nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(LibraryDatabaseTest, SignOnTakesTheUnnamedUsersRights) {
  struct Case {
    const char* what;
    int32_t requested;
    int32_t level;
    bool password;
    int32_t mode;
  };
  // The mode after sign-on is the lower of what was asked and what the user's level allows. A
  // password still to be given overrides both and leaves no access.
  const Case cases[] = {
      {"a password not yet given closes the library", kAccessFull, kAccessFull, true, kAccessNone},
      {"a read-only user reads only, whatever was asked", kAccessFull, kAccessReadOnly, false, kAccessReadOnly},
      {"read only asked stays read only", kAccessReadOnly, kAccessFull, false, kAccessReadOnly},
      {"full access asked and allowed", kAccessFull, kAccessFull, false, kAccessFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library(kLibraryBare);
    AddUser(library, u"BRDL", kAccessFull);
    User* unnamed = AddUser(library, nullptr, c.level, c.password ? u"secret" : nullptr);
    // An ID that no default user has, so CurrentUserID shows that this very record was signed on.
    unnamed->General.ID = 7;
    // The field works both ways: it holds the requested mode before the call and the granted mode
    // after it.
    library->AccessMode = c.requested;
    // Set so that its clearing can be seen: signing on does not count as a change to be saved.
    library->Modified = 1;
    ASSERT_EQ(SignOnLibraryUser(library), 1);
    EXPECT_EQ(library->AccessMode, c.mode);
    EXPECT_EQ(library->CurrentUserID, 7);
    EXPECT_EQ(library->Modified, 0);
  }

  // Without an unnamed user nothing changes.
  Library library(kLibraryBare);
  // The maker is read-only here, so signing on the maker by mistake would lower the full access
  // set below.
  AddUser(library, u"BRDL", kAccessReadOnly);
  library->AccessMode = kAccessFull;
  library->CurrentUserID = 3;
  SignOnLibraryUser(library);
  EXPECT_EQ(library->AccessMode, kAccessFull);
  EXPECT_EQ(library->CurrentUserID, 3);
}

TEST_F(LibraryDatabaseTest, OnlyTheRightPasswordRaisesTheAccessMode) {
  Library library(kLibraryBare);
  AddUser(library, nullptr, kAccessFull, u"secret");
  library->AccessMode = kAccessFull;
  SignOnLibraryUser(library);
  ASSERT_EQ(library->AccessMode, kAccessNone);
  // Differs from the right password in the case of one letter. After this and the empty password
  // the mode must still be none, which is checked before the right one is tried.
  EXPECT_EQ(GiveLibraryPassword(library, u"Secret", kAccessFull), -1);
  EXPECT_EQ(GiveLibraryPassword(library, u"", kAccessFull), -1);
  EXPECT_EQ(library->AccessMode, kAccessNone);
  // The user's level would allow full access, but the right password grants no more than was asked
  // for.
  EXPECT_EQ(GiveLibraryPassword(library, u"secret", kAccessReadOnly), 1);
  EXPECT_EQ(library->AccessMode, kAccessReadOnly);
}

TEST_F(LibraryDatabaseTest, SavingInPlaceNeedsFullAccessAndSkipsLegacyImports) {
  Library library(kLibraryInMemoryPool, u"In place");
  // Set by hand, since no save has yet given this pool a file; an in-place save writes to this
  // path.
  CopyText(library->FilePath, kLibraryPathChars, PathOf("place.ktl"));
  library->Modified = 1;
  library->AccessMode = kAccessReadOnly;
  EXPECT_EQ(UpdateLibraryDatabase(nullptr, library), kStatusReadOnly);
  library->AccessMode = kAccessNone;
  EXPECT_EQ(UpdateLibraryDatabase(nullptr, library), kStatusReadOnly);
  library->AccessMode = kAccessFull;
  // For a legacy import the save reports success but writes nothing, and Modified stays 1. A
  // caller cannot take the status 1 as proof of a file.
  library->LegacyImport = 1;
  EXPECT_EQ(UpdateLibraryDatabase(nullptr, library), 1);
  EXPECT_FALSE(fs::exists(File("place.ktl")));
  EXPECT_EQ(library->Modified, 1);

  library->LegacyImport = 0;
  EXPECT_EQ(UpdateLibraryDatabase(nullptr, library), 1);
  EXPECT_TRUE(fs::exists(File("place.ktl")));
  EXPECT_EQ(library->Modified, 0);
}

TEST_F(LibraryDatabaseTest, SavingToANewTemporaryFile) {
  Library library(kLibraryInMemoryPool, u"Scratch");
  // These three values differ from what a save leaves behind, so the checks below show that it
  // really sets them: the version from 80000 to 190010, the other two from 1 to 0.
  library->LegacyImport = 1;
  library->DBFileVersion = 80000;
  library->Modified = 1;
  // An empty path asks for a new file in the user's temporary folder, as a null path does in the
  // tests below.
  ASSERT_EQ(CreateLibraryDatabaseFile(nullptr, library, u""), 1);
  const fs::path saved{std::u16string(library->FilePath)};
  EXPECT_EQ(saved.parent_path(), fs::path(platform::UserTemporaryFolder()));
  EXPECT_EQ(saved.filename().string().substr(0, 3), "$WT");
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_GT(fs::file_size(saved), 0u);
  EXPECT_EQ(library->DBType, kLibraryFile);
  EXPECT_EQ(library->AccessMode, kAccessFull);
  EXPECT_EQ(library->DBFileVersion, 190010);
  EXPECT_EQ(library->LegacyImport, 0);
  EXPECT_EQ(library->Modified, 0);

  // A library whose password was not given stays closed in its new file.
  Library closed(kLibraryInMemoryPool, u"Closed");
  // Saving normally ends in full access, as checked above. Here that would open the library
  // without its password, so the mode must be carried over.
  closed->AccessMode = kAccessNone;
  ASSERT_EQ(CreateLibraryDatabaseFile(nullptr, closed, PathOf("closed.ktl").c_str()), 1);
  EXPECT_EQ(closed->AccessMode, kAccessNone);
}

TEST_F(LibraryDatabaseTest, AFailedSaveKeepsTheOldFileAndTheLibrary) {
  WriteLibraryFile("kept.ktl", u"Old contents");
  const std::vector<uint8_t> before = Bytes(File("kept.ktl"));
  Library library(kLibraryInMemoryPool, u"New contents");
  // The path and the values below are ones that a successful save would replace, so a save that
  // changes the record before it is sure of the file would be caught.
  CopyText(library->FilePath, kLibraryPathChars, u"elsewhere.ktl");
  library->DBType = kLibraryInMemoryPool;
  library->AccessMode = kAccessReadOnly;
  library->DBFileVersion = 80000;
  library->LegacyImport = 1;

  // The library cannot be written: the old file stays as it was.
  SetAllocationFailureHook(FailStreamBuffers);
  EXPECT_EQ(CreateLibraryDatabaseFile(nullptr, library, PathOf("kept.ktl").c_str()), -1);
  // Taken away at once, so that the second failure below comes from the folder and not from the
  // allocations.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(Bytes(File("kept.ktl")), before);
  EXPECT_EQ(std::u16string(library->FilePath), u"elsewhere.ktl");
  EXPECT_EQ(library->DBType, kLibraryInMemoryPool);
  EXPECT_EQ(library->AccessMode, kAccessReadOnly);
  EXPECT_EQ(library->DBFileVersion, 80000);
  EXPECT_EQ(library->LegacyImport, 1);

  // No temporary file can be made (the temporary folder is a file).
  const fs::path temporary(platform::UserTemporaryFolder());
  // Removes the folder with all it holds, to let a plain file take its name. The file is removed
  // at the end, but the folder's former content is not put back.
  fs::remove_all(temporary);
  WriteText(temporary, "in the way");
  EXPECT_EQ(CreateLibraryDatabaseFile(nullptr, library, nullptr), -1);
  EXPECT_EQ(std::u16string(library->FilePath), u"elsewhere.ktl");
  EXPECT_EQ(library->DBType, kLibraryInMemoryPool);
  fs::remove(temporary);
}

TEST_F(LibraryDatabaseTest, APoolDeletesOnlyATemporaryFileItWasSavedTo) {
  WriteLibraryFile("users.ktl", u"Someone's");
  {
    Library pool(kLibraryInMemoryPool, u"Pool");
    // Gives the pool a path outside the temporary folder without saving there. The close at the
    // end of the block must then leave the file alone.
    CopyText(pool->FilePath, kLibraryPathChars, PathOf("users.ktl"));
  }
  EXPECT_TRUE(fs::exists(File("users.ktl")));

  std::u16string temporary;
  {
    Library pool(kLibraryInMemoryPool, u"Pool");
    ASSERT_EQ(CreateLibraryDatabaseFile(nullptr, pool, nullptr), 1);
    // Copied out because the library, and its FilePath with it, is gone after the block.
    temporary = pool->FilePath;
    // The save has turned the pool into a file library. Set back to a pool, it meets both
    // conditions for the deletion: a pool by type, and a temporary file of its own.
    pool->DBType = kLibraryInMemoryPool;
  }
  EXPECT_FALSE(fs::exists(fs::path(temporary)));
}

TEST_F(LibraryDatabaseTest, OpeningALibraryFile) {
  WriteLibraryFile("fleet.ktl", u"Fleet");
  LibraryFileDetails* library = nullptr;
  ASSERT_EQ(OpenLibraryDatabase(nullptr, 0, 0, kAccessFull, PathOf("fleet.ktl").c_str(), &library), 1);
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(Listed(library));
  EXPECT_EQ(library->DBType, kLibraryFile);
  EXPECT_EQ(library->AccessMode, kAccessFull);
  // The ID of the unnamed default user, who is signed on as part of opening.
  EXPECT_EQ(library->CurrentUserID, 1);
  EXPECT_EQ(library->Untitled, 0);
  EXPECT_EQ(library->Modified, 0);
  EXPECT_EQ(std::u16string(library->FilePath), PathOf("fleet.ktl"));
  EXPECT_NE(CommandLineCapture().find(u"Library Fleet opened"), std::u16string::npos);

  // The same path again, in another letter case: refused, and told unless
  // quiet or during an autoload.
  std::u16string upper = PathOf("FLEET.KTL");
  struct Case {
    int32_t quiet, autoload;
    bool told;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    // The two flags as one number: 10 is quiet, 1 is autoload, 0 is neither.
    SCOPED_TRACE(c.quiet * 10 + c.autoload);
    CommandLineCapture().clear();
    LibraryFileDetails* again = nullptr;
    // On a file system that tells letter case apart no file of this name exists, so the "already
    // open" message can come only from comparing the path with those of the open libraries. The
    // flags silence the message, but the status stays -1.
    EXPECT_EQ(OpenLibraryDatabase(nullptr, c.quiet, c.autoload, kAccessFull, upper.c_str(), &again), -1);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(CommandLineCapture().find(u"is already open") != std::u16string::npos, c.told);
  }
  // Closing also sets library to null, which the check after the next failed open relies on.
  CloseLibraryDatabase(nullptr, &library);

  // A file that cannot be opened: -1 without a word.
  CommandLineCapture().clear();
  EXPECT_EQ(OpenLibraryDatabase(nullptr, 0, 0, kAccessFull, PathOf("missing.ktl").c_str(), &library), -1);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(CommandLineCapture(), u"");
  // A path longer than the record holds is refused, never cut.
  const std::u16string longPath = PathOf(std::string(600, 'x') + ".ktl");
  EXPECT_EQ(OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, longPath.c_str(), &library), -1);
}

// An open counts in percent: its indicator shows "Loading Library" out of
// 100, is shown again out of 100 with the library's name once the header is
// read, and is closed when the open ends. A quiet open shows none.
TEST_F(LibraryDatabaseTest, AnOpenShowsItsIndicatorOutOf100WithTheLibrarysName) {
  WriteLibraryFile("fleet.ktl", u"Fleet");
  StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordIndicatorShow);
  StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordIndicatorKill);
  struct Case {
    int32_t quiet;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {0, {u"Loading Library /  / 100", u"Loading Library / Fleet / 100"}},
      {1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quiet);
    indicator.clear();
    LibraryFileDetails* library = nullptr;
    ASSERT_EQ(OpenLibraryDatabase(nullptr, c.quiet, 0, kAccessFull, PathOf("fleet.ktl").c_str(), &library), 1);
    std::vector<std::u16string> shown;
    // Just the showings are compared, and the closings are left out. What counts of those is that
    // the last call of all is one, so that no indicator stays up.
    for (const std::u16string& call : indicator)
      if (call != u"kill") shown.push_back(call);
    EXPECT_EQ(shown, c.shown);
    if (!c.shown.empty()) {
      ASSERT_FALSE(indicator.empty());
      EXPECT_EQ(indicator.back(), u"kill");
    }
    CloseLibraryDatabase(nullptr, &library);
  }
  // The fixture's TearDown resets the import slot but not these two.
  ClearSlot<slot::UIShowPleaseWaitDialog>(Settings);
  ClearSlot<slot::UIKillPleaseWaitDialog>(Settings);
}

TEST_F(LibraryDatabaseTest, LegacyIndexMakesGroupsAndImportsTheirDrawings) {
  StoreSlot<slot::ImportOldSweptonVehicle>(Settings, RecordImport);
  fs::create_directories(File("index"));
  WriteText(File("index") / "BUS1.DWG", "drawing");
  WriteText(File("BUS2.DWG"), "outside the index's folder");
  // The index, line by line: the first makes a group "Buses", its outer spaces trimmed; the second
  // has no space and is skipped; "BUS1" names BUS1.DWG beside the index, and the text after it is
  // ignored. The two names with a path and the missing drawing import nothing, which leaves one
  // import in all.
  WriteText(File("index") / "SWPLIB.DEF",
            "  CLASS   Buses  \r\n"
            "NOSPACE\n"
            "BUS1 any text\n"
            "../BUS2 up and out\n"
            "sub/BUS1 into a folder\n"
            "MISSING not there\n");
  Library library(kLibraryBare);
  library->AccessMode = kAccessFull;
  // A group that is there beforehand, so the new one has to be ordered after it and not merely be
  // the sole child.
  ObjectMapEntry* first = library_builder::AddVehicleGroup(library);
  ASSERT_NE(first, nullptr);
  CopyText(library->FilePath, kLibraryPathChars, U16((File("index") / "SWPLIB.DEF").string()));
  ASSERT_EQ(ImportLegacyLibraryDefinition(library), 1);

  // The ordered children are read from the tree, so the map is validated after the import has
  // added an entry.
  ASSERT_EQ(ValidateObjectMap(library), 1);
  ObjectMapEntry* second = GetNextOrderedChild(library, library, 0, 0, first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetNextOrderedChild(library, library, 0, 0, second), nullptr);
  const auto* group = static_cast<VehicleGroup*>(second->MappedRecord);
  EXPECT_EQ(sCharString(group->General.Name), u"Buses");
  EXPECT_EQ(group->General.TypeID, -1);
  EXPECT_EQ(group->General.Status, -1);
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].Library, library.get());
  EXPECT_EQ(imports[0].GroupOMID, second->General.ID);
  EXPECT_EQ(fs::path(imports[0].Path), File("index") / "BUS1.DWG");

  // The first import that fails ends the run with its status.
  importResult = -1;
  imports.clear();
  EXPECT_EQ(ImportLegacyLibraryDefinition(library), -1);
  EXPECT_EQ(imports.size(), 1u);
  // Without the import service.
  StoreSlot<slot::ImportOldSweptonVehicle>(Settings, nullptr);
  EXPECT_EQ(ImportLegacyLibraryDefinition(library), kStatusNotAvailable);
  // An index that cannot be read.
  CopyText(library->FilePath, kLibraryPathChars, PathOf("none.DEF"));
  // The import service is still unset here, yet the status is -1 and not kStatusNotAvailable: an
  // unreadable index is reported ahead of the missing service.
  EXPECT_EQ(ImportLegacyLibraryDefinition(library), -1);
}

TEST_F(LibraryDatabaseTest, LegacyIndexLinesHoldUpTo250Characters) {
  // "CLASS " and a name filling the line to 250 characters: a name of 244.
  // A line of 251 is read as 250 and a last character without a space,
  // which is skipped.
  const std::string full = "CLASS " + std::string(244, 'A');
  const std::string over = "CLASS " + std::string(245, 'B');
  ASSERT_EQ(full.size(), 250u);
  WriteText(File("SWPLIB.DEF"), full + "\r\n" + over + "\r\n");
  Library library(kLibraryBare);
  library->AccessMode = kAccessFull;
  CopyText(library->FilePath, kLibraryPathChars, PathOf("SWPLIB.DEF"));
  ASSERT_EQ(ImportLegacyLibraryDefinition(library), 1);
  std::vector<std::u16string> names;
  // A bare library starts without groups, so the list holds exactly what the two lines made, in
  // the order of the file.
  for (void* item = library->VehicleGroups.Head; item; item = HeaderOf(item)->Next)
    names.push_back(sCharString(static_cast<VehicleGroup*>(item)->General.Name));
  EXPECT_EQ(names, (std::vector<std::u16string>{std::u16string(244, u'A'), std::u16string(244, u'B')}));
}

TEST_F(LibraryDatabaseTest, ALegacyIndexOpensAsAReadOnlyLibrary) {
  StoreSlot<slot::ImportOldSweptonVehicle>(Settings, RecordImport);
  WriteText(File("swplib7.def"), "CLASS Cars\n");
  LibraryFileDetails* library = nullptr;
  // Full access is asked for, but a legacy index is granted reading only. The file is known by its
  // name, in any letter case and with more characters after "swplib", as the refusal of notes.def
  // with the same content shows.
  ASSERT_EQ(OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, PathOf("swplib7.def").c_str(), &library), 1);
  EXPECT_EQ(sCharString(library->General.Name), u"swplib7 (Pathora 2.x Vehicle Library)");
  EXPECT_EQ(library->LegacyImport, 1);
  EXPECT_EQ(library->AccessMode, kAccessReadOnly);
  EXPECT_EQ(library->Untitled, 1);
  EXPECT_EQ(CountLListElements(&library->VehicleGroups), 1);
  CloseLibraryDatabase(nullptr, &library);

  // Any other text file is no library.
  WriteText(File("notes.def"), "CLASS Cars\n");
  EXPECT_EQ(OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, PathOf("notes.def").c_str(), &library), -1);
}

TEST_F(LibraryDatabaseTest, SupersededFormatsAreToldByQuietAndAutoload) {
  // A legacy database: its signature 4 bytes into the file.
  std::vector<uint8_t> database(2048, 0);
  const std::string signature = "Standard Jet DB";
  std::copy(signature.begin(), signature.end(), database.begin() + 4);
  data_file_test::PutFile(File("old.ktl"), database);
  // A body in the legacy compression: one chunk marked by bit 15.
  const std::vector<uint8_t> body =
      data_file_test::BodyBuilder().Block(100, data_file_test::Pattern(64)).End().bytes;
  std::vector<uint8_t> compressed = data_file_test::MakeDataFile(
      body, {DataFileBannersOf(DataFileKind::VehicleLibrary).Current, 19, 0, kDataFileLegacyCompression});
  // Keeps the header, which announces the legacy compression, and replaces the body behind it by a
  // chunk built by hand.
  compressed.resize(kDataFileHeaderBytes);
  // The chunk starts with a 16-bit word, low byte first: the length in the low byte, then 0x80 as
  // the high byte, which is bit 15. This holds only while the body stays below 256 bytes.
  compressed.push_back(static_cast<uint8_t>(body.size()));
  compressed.push_back(0x80);
  compressed.insert(compressed.end(), body.begin(), body.end());
  data_file_test::PutFile(File("v8.ktl"), compressed);

  const std::u16string preVersion5 = u"is in a superceded format (Pre Version 5)";
  const std::u16string preVersion9 = u"is in a superceded format (Pre Version 9)";
  const std::u16string skipped = u"Autoload skipped Pre V9 format file (";
  struct Case {
    const char* file;
    int32_t quiet, autoload;
    const std::u16string* told;  // null: nothing
  };
  // The older database is reported whatever the flags. For the other file quiet silences
  // everything, even together with autoload, and autoload alone changes the wording to a note that
  // the file was skipped.
  const Case cases[] = {
      {"old.ktl", 0, 0, &preVersion5}, {"old.ktl", 1, 0, &preVersion5}, {"old.ktl", 0, 1, &preVersion5},
      {"v8.ktl", 0, 0, &preVersion9},  {"v8.ktl", 0, 1, &skipped},      {"v8.ktl", 1, 0, nullptr},
      {"v8.ktl", 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " quiet " + std::to_string(c.quiet) + " autoload " + std::to_string(c.autoload));
    CommandLineCapture().clear();
    LibraryFileDetails* library = nullptr;
    EXPECT_EQ(OpenLibraryDatabase(nullptr, c.quiet, c.autoload, kAccessFull, PathOf(c.file).c_str(), &library), -1);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(Settings->LibraryDatabases.Head, nullptr);
    const std::u16string told = CommandLineCapture();
    if (c.told) {
      EXPECT_NE(told.find(*c.told), std::u16string::npos);
      EXPECT_NE(told.find(PathOf(c.file)), std::u16string::npos);
    } else {
      EXPECT_EQ(told, u"");
    }
  }
}

TEST_F(LibraryDatabaseTest, ClosingRemovesTheLockOfALibraryOpenForEditing) {
  WriteLibraryFile("shared.ktl", u"Shared");
  const std::u16string path = PathOf("shared.ktl");
  const fs::path lock = File("shared.ktlLocked");
  struct Case {
    int32_t mode;
    bool lockKept;
  };
  for (const Case& c : {Case{kAccessNone, true}, Case{kAccessReadOnly, true}, Case{kAccessFull, false}}) {
    SCOPED_TRACE(c.mode);
    int32_t readOnly = 0;
    // With no lock there yet, this call makes the lock file, as the next check confirms.
    ASSERT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 1);
    ASSERT_TRUE(fs::exists(lock));
    LibraryFileDetails* library = nullptr;
    // Made in memory with the type, path and mode of an opened file, so that each mode can be
    // closed without going through an open.
    ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryFile, u"Shared", &library), 1);
    CopyText(library->FilePath, kLibraryPathChars, path);
    library->AccessMode = c.mode;
    ASSERT_EQ(CloseLibraryDatabase(nullptr, &library), 1);
    EXPECT_EQ(fs::exists(lock), c.lockKept);
    EXPECT_TRUE(fs::exists(File("shared.ktl")));
    // The next round has to start without a lock. After the full-access round it is already gone,
    // and removing a missing file is no error.
    fs::remove(lock);
  }
}

TEST_F(LibraryDatabaseTest, SumAndXorOfBytes) {
  const uint8_t bytes[] = {0x01, 0xFF, 0x80};
  int32_t sum = 10;
  int32_t x = 0x100;
  EXPECT_EQ(SumAndXorBytes(bytes, 3, &sum, &x), 3);
  // The totals are added to what the variables already hold: 10 + 1 + 255 + 128 = 394. The byte
  // 0xFF counts as 255, not as -1.
  EXPECT_EQ(sum, 10 + 1 + 255 + 128);
  // Worked through: 0x100 to 0x101 to 0x1FE to 0x17E. The bytes touch the low eight bits only, so
  // the starting 0x100 survives.
  EXPECT_EQ(x, 0x100 ^ 0x01 ^ 0xFF ^ 0x80);
  sum = 0;
  EXPECT_EQ(SumAndXorBytes(bytes, 3, &sum, nullptr), 3);
  EXPECT_EQ(sum, 384);
  // Without bytes the count is still returned as given, and both totals stay as they were.
  EXPECT_EQ(SumAndXorBytes(nullptr, 5, &sum, &x), 5);
  EXPECT_EQ(sum, 384);
}

}  // namespace

}  // namespace db_library_database_test
}  // namespace
