// The users of a library file: how many a file may hold, and passwords that
// older files hold in clear, which opening keeps as they are and the next
// save hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFile.h"
#include "db/DB_Library.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/LibraryFileTestSupport.h"

using data_file_test::FileBytes;
using data_file_test::InflatedBody;
using data_file_test::PutFile;
using library_file_test::PlainPasswordLibraryFile;
using library_file_test::StoredPassword;
using testing_support::EngineTest;
using testing_support::U16;

namespace {

// A hashed password is stored as text that opens with this prefix, then the iteration count and
// another dollar sign. At the fixture's count of 1000 a saved hash therefore contains
// "$pbkdf2-sha256$1000$".
const std::string kHashPrefix = "$pbkdf2-sha256$";

// Holds one open library at a time for a test, with its files in a temporary folder. Users and
// SavedBody read what Open and the saves have left behind.
class LibraryUsersTest : public EngineTest {
 protected:
  // The count becomes part of each stored hash, and the save test searches for 1000, so changing
  // it here means changing that search too.
  void SetUp() override {
    EngineTest::SetUp();
    SetPasswordHashIterations(1000);
  }
  // The iteration count is not tied to a library and would outlast the test, so it is set back to
  // 0. The library is closed before the base class takes the engine down.
  void TearDown() override {
    SetPasswordHashIterations(0);
    if (library_) CloseLibraryDatabase(nullptr, &library_);
    EngineTest::TearDown();
  }
  std::filesystem::path File(const std::string& name) const { return folder_.path() / name; }
  std::u16string PathOf(const std::string& name) const { return U16(File(name).string()); }

  // Closes the library of an earlier call before library_ is written again, so User pointers taken
  // from that library must not be used afterwards. The reader's status is passed on unchanged.
  int32_t Open(const std::string& name) {
    if (library_) CloseLibraryDatabase(nullptr, &library_);
    return ReadInVehicleLibrary(PathOf(name).c_str(), 0, nullptr, nullptr, &library_);
  }
  // Follows the list from its head, so the users come in list order. It needs an open library, and
  // the pointers still belong to that library.
  std::vector<User*> Users() const {
    std::vector<User*> users;
    for (void* item = library_->Users.Head; item; item = HeaderOf(item)->Next) users.push_back(static_cast<User*>(item));
    return users;
  }
  // The uncompressed body of a saved library, as text.
  std::string SavedBody(const std::string& name) const {
    // The body is compressed in the file, so a text search over the raw bytes would prove nothing;
    // it is inflated first.
    const std::vector<uint8_t> body = InflatedBody(FileBytes(File(name))).Bytes;
    return std::string(body.begin(), body.end());
  }

  testing_support::TempDir folder_;
  LibraryFileDetails* library_ = nullptr;
};

// The search goes on one character after the start of a match, so overlapping matches count: "aa"
// occurs twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(LibraryUsersTest, AThousandUsersOpenAndOneMoreIsRefusedWithTheFilesName) {
  const std::filesystem::path log = folder_.path() / "log.csv";
  CopyText(Settings->EventLogPath, 512, U16(log.string()));
  Settings->EventLogEnabled = 1;
  struct Case {
    const char* name;
    int32_t users;
    int32_t status;
  };
  // The limit itself must open and one user above it must not. The second Open first closes the
  // library of the first, so a null library_ afterwards is the refusal's doing.
  for (const Case& c : {Case{"thousand.ktl", kMaxLibraryUsers, 1}, Case{"more.ktl", kMaxLibraryUsers + 1, -1}}) {
    SCOPED_TRACE(c.name);
    PutFile(File(c.name), PlainPasswordLibraryFile(c.users, u"pw"));
    EXPECT_EQ(Open(c.name), c.status);
    if (c.status == 1) {
      ASSERT_NE(library_, nullptr);
      EXPECT_EQ(CountLListElements(&library_->Users), kMaxLibraryUsers);
    } else {
      EXPECT_EQ(library_, nullptr);  // nothing half-made is handed back
    }
  }
  Settings->EventLogEnabled = 0;
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string logged = text.str();
  // The position found here is where the next search starts, so the closing line has to come after
  // the refusal in the log.
  const size_t refusal = logged.find("more users than,1000");
  ASSERT_NE(refusal, std::string::npos) << logged;
  // The reader's closing line names the file and its refusal.
  EXPECT_NE(logged.find("ReadInVehicleLibrary," + File("more.ktl").string() + ",-1", refusal), std::string::npos)
      << logged;
}

TEST_F(LibraryUsersTest, OpeningKeepsPlainPasswordsUntilTheSaveHashesThemOnce) {
  PutFile(File("old.ktl"), PlainPasswordLibraryFile(3, u"letmein"));
  ASSERT_EQ(Open("old.ktl"), 1);
  for (const User* user : Users()) {
    // Kept plain (and scrambled) in memory: nothing was derived on reading.
    EXPECT_EQ(StoredPassword(user), u"letmein");
    EXPECT_NE(sCharString(user->Password), u"letmein");
    EXPECT_TRUE(VerifyUserPassword(user, u"letmein"));
    EXPECT_FALSE(VerifyUserPassword(user, u"letmeout"));
  }

  // The save also replaces the passwords in memory, which is why the loop below finds hashes in
  // the same User records.
  ASSERT_EQ(WriteOutVehicleLibrary(library_, PathOf("first.ktl").c_str()), 1);
  const std::string first = SavedBody("first.ktl");
  EXPECT_EQ(first.find("letmein"), std::string::npos);
  // Three users with one password give three hashes, one for each user.
  EXPECT_EQ(Occurrences(first, kHashPrefix + "1000$"), 3u);
  std::vector<std::u16string> hashes;
  for (const User* user : Users()) {
    hashes.push_back(StoredPassword(user));
    EXPECT_TRUE(IsHashedPassword(hashes.back()));
    EXPECT_TRUE(VerifyUserPassword(user, u"letmein"));
  }
  // Each user has its own salt.
  EXPECT_NE(hashes[0], hashes[1]);

  // A second save files the same salted forms, and so does the file read back.
  ASSERT_EQ(WriteOutVehicleLibrary(library_, PathOf("second.ktl").c_str()), 1);
  // Equal bodies show that a password already hashed is written as it stands. Hashing it again
  // would draw a new salt and change the text.
  EXPECT_EQ(SavedBody("second.ktl"), first);
  ASSERT_EQ(Open("second.ktl"), 1);
  // Open has closed the library that was saved, so the users are fetched anew. The earlier hashes
  // are string copies and remain valid for the comparison.
  std::vector<std::u16string> reread;
  for (const User* user : Users()) reread.push_back(StoredPassword(user));
  EXPECT_EQ(reread, hashes);
  EXPECT_TRUE(VerifyUserPassword(Users()[2], u"letmein"));
}

}  // namespace
