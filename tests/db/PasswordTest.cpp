// Users' passwords: filed as salted hashes, checked in constant time, kept
// scrambled in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Password.h"
#include "tests/db/LibraryFileTestSupport.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_password_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::RawBytes;
using testing_support::EngineTest;

namespace {

constexpr char kFile[] = "PasswordTest";

class PasswordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The iteration count is written into each hash text, so the tests that look for "$1000$"
    // depend on this value.
    SetPasswordHashIterations(1000);
  }
  void TearDown() override {
    // Zero brings back the default count, kPasswordHashIterations, so the low count set in SetUp
    // does not carry over into later tests.
    SetPasswordHashIterations(0);
    for (User* user : {&user_, &back_}) {
      CopyTosChar(kFile, __LINE__, &user->Password, nullptr);
      CopyTosChar(kFile, __LINE__, &user->General.Name, nullptr);
    }
    EngineTest::TearDown();
  }

  // A user as the interface leaves it: the new password in memory,
  // scrambled.
  void SetPlainPassword(User* user, const char16_t* password) {
    // The text must be in the field before the scrambling, which works in place. Scrambling is its
    // own inverse, so one call more or less would leave the field in the wrong state.
    CopyTosChar(kFile, __LINE__, &user->Password, password);
    ScrambleUserPassword(user->Password);
  }
  // The stored text without the scrambling.
  static std::u16string StoredText(const User& user) { return library_file_test::StoredPassword(&user); }
  // What an owner's reader does with a user record.
  static int32_t ReadUser(ReadStreamDetails* reader, User* user) {
    int32_t type = 0;
    // A JSON reader gets no type number here, so type stays 0 and the check below lets it pass. A
    // binary record must start with 114.
    if (!reader->Json) ReadLongFromStream(reader, u"ObjectType", &type);
    EXPECT_EQ(reader->Json || type == 114, true);
    ReadDatabaseRecordHeaderFromStream(reader, u"General", &user->General);
    ReadSCharFromStream(reader, u"Password", &user->Password);
    ScrambleUserPassword(user->Password);
    return ReadLongFromStream(reader, u"AccessLevel", &user->AccessLevel);
  }

  // The braces zero both records, so a test may use a user whose password was never set, and
  // TearDown can reset fields that a test left alone.
  User user_{};
  User back_{};
};

// Compares single bytes, so it finds text that is stored with one byte per character.
bool Contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST_F(PasswordTest, SecretBecomesAHashThatSurvivesWriteAndRead) {
  SetPlainPassword(&user_, u"secret");
  user_.AccessLevel = 3;
  BufferWriter out;
  EXPECT_EQ(WriteUserToStream(&out.writer, u"Users", &user_), 1);
  const std::vector<uint8_t> bytes = out.Finish();
  EXPECT_FALSE(Contains(bytes, "secret"));
  // Finding the prefix also shows that the search can see password text in these bytes, which
  // gives the missing "secret" its meaning.
  EXPECT_TRUE(Contains(bytes, "$pbkdf2-sha256$1000$"));
  // The record now holds the hash, scrambled.
  const std::u16string stored = StoredText(user_);
  EXPECT_TRUE(IsHashedPassword(stored));
  EXPECT_NE(sCharString(user_.Password), stored);

  ByteReader in(bytes, kCurrentDataVersion);
  EXPECT_EQ(ReadUser(&in.reader, &back_), 1);
  EXPECT_EQ(StoredText(back_), stored);
  EXPECT_EQ(back_.AccessLevel, 3);
  // The record that was written and the one read back must behave alike. A change of case, a
  // trailing space, an empty text and null are all refused.
  for (const User* user : {&user_, &back_}) {
    EXPECT_TRUE(VerifyUserPassword(user, u"secret"));
    EXPECT_FALSE(VerifyUserPassword(user, u"Secret"));
    EXPECT_FALSE(VerifyUserPassword(user, u"secret "));
    EXPECT_FALSE(VerifyUserPassword(user, u""));
    EXPECT_FALSE(VerifyUserPassword(user, nullptr));
  }
}

TEST_F(PasswordTest, HashHasItsFormAndAFreshSaltEachTime) {
  sChar* first = nullptr;
  sChar* second = nullptr;
  CopyTosChar(kFile, __LINE__, &first, u"p\u00E4ss");
  CopyTosChar(kFile, __LINE__, &second, u"p\u00E4ss");
  // Works on unscrambled text and replaces it through the pointer, hence the address.
  EXPECT_EQ(HashPlainUserPassword(&first), 1);
  EXPECT_EQ(HashPlainUserPassword(&second), 1);
  const std::u16string a = sCharString(first);
  const std::u16string b = sCharString(second);
  EXPECT_NE(a, b);
  // $pbkdf2-sha256$1000$<24 characters of salt>$<44 characters of hash>
  const std::u16string prefix = u"$pbkdf2-sha256$1000$";
  ASSERT_EQ(a.substr(0, prefix.size()), prefix);
  // 20 + 24 + 1 + 44 = 89 characters. In padded base64, 24 characters ending in "==" hold 16
  // bytes, and 44 ending in "=" hold 32, the size of a SHA-256 result.
  EXPECT_EQ(a.size(), prefix.size() + 24 + 1 + 44);
  EXPECT_EQ(a[prefix.size() + 24], u'$');
  // A hashed text stays as it is.
  EXPECT_EQ(HashPlainUserPassword(&first), 1);
  EXPECT_EQ(sCharString(first), a);
  CopyTosChar(kFile, __LINE__, &first, nullptr);
  CopyTosChar(kFile, __LINE__, &second, nullptr);
}

TEST_F(PasswordTest, NewHashesUseAtLeastAHundredThousandIterations) {
  static_assert(kPasswordHashIterations >= 100000);
  // Undoes the 1000 from SetUp, so that the default count is the one tested.
  SetPasswordHashIterations(0);
  SetPlainPassword(&user_, u"secret");
  BufferWriter out;
  WriteUserToStream(&out.writer, u"Users", &user_);
  EXPECT_TRUE(Contains(out.Finish(), "$pbkdf2-sha256$" + std::to_string(kPasswordHashIterations) + "$"));
  EXPECT_TRUE(VerifyUserPassword(&user_, u"secret"));
}

TEST_F(PasswordTest, OlderPlainPasswordsAreKeptAsReadAndHashedWhenFiled) {
  RawBytes bytes;
  // Laid out by hand in the order ReadUser expects: type 114, the header, the password, then
  // access level 5.
  bytes.Long(114);
  bytes.Long(1).Long(0).Long(0).Long(0).Text("Admin").Text("").Text("").Text("");  // "General"
  bytes.Long(0).Long(0).Long(0).Long(0).Text("").Text("").Text("").Text("");
  bytes.Text("letmein").Long(5);
  ByteReader in(bytes.bytes, 180000);
  EXPECT_EQ(ReadUser(&in.reader, &back_), 1);
  // Nothing left over means that the header took exactly the sixteen values written for it.
  EXPECT_EQ(in.Unread(), 0u);
  // Reading does not hash: the plain text stays in the record, and VerifyUserPassword accepts it
  // in that form too.
  EXPECT_EQ(StoredText(back_), u"letmein");
  EXPECT_TRUE(VerifyUserPassword(&back_, u"letmein"));
  EXPECT_FALSE(VerifyUserPassword(&back_, u"letmeout"));
  // Filed again, it is the hash that is filed, and the record keeps it.
  BufferWriter out;
  WriteUserToStream(&out.writer, u"Users", &back_);
  const std::vector<uint8_t>& filed = out.Finish();
  const std::u16string hash = StoredText(back_);
  EXPECT_TRUE(IsHashedPassword(hash));
  EXPECT_FALSE(Contains(filed, "letmein"));
  // The hash is plain ASCII, so narrowing each character to a byte loses nothing.
  EXPECT_TRUE(Contains(filed, std::string(hash.begin(), hash.end())));
  EXPECT_TRUE(VerifyUserPassword(&back_, u"letmein"));
}

TEST_F(PasswordTest, EmptyPasswordsStayEmpty) {
  BufferWriter out;
  // user_ has no password at all here. It is filed as empty text rather than as the hash of an
  // empty text, and an empty or null entry then matches it.
  EXPECT_EQ(WriteUserToStream(&out.writer, u"Users", &user_), 1);
  ByteReader in(out.Finish(), kCurrentDataVersion);
  EXPECT_EQ(ReadUser(&in.reader, &back_), 1);
  EXPECT_EQ(StoredText(back_), u"");
  EXPECT_TRUE(VerifyUserPassword(&back_, u""));
  EXPECT_TRUE(VerifyUserPassword(&back_, nullptr));
  EXPECT_FALSE(VerifyUserPassword(&back_, u"x"));
}

TEST_F(PasswordTest, DamagedHashesAcceptNothing) {
  // In order: a count of zero, a huge count, a salt of 3 bytes, characters outside base64 in the
  // hash, a letter in the count, and nothing after the prefix.
  const char16_t* damaged[] = {
      u"$pbkdf2-sha256$0$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
      u"$pbkdf2-sha256$99999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
      u"$pbkdf2-sha256$1000$AAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
      u"$pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$****AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
      u"$pbkdf2-sha256$1x00$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
      u"$pbkdf2-sha256$",
  };
  for (const char16_t* text : damaged) {
    SetPlainPassword(&user_, text);
    EXPECT_FALSE(VerifyUserPassword(&user_, u""));
    // Were a damaged hash taken for an older plain password, typing the stored text itself would
    // be accepted.
    EXPECT_FALSE(VerifyUserPassword(&user_, text));
  }
}

TEST_F(PasswordTest, ScramblingTwiceRestoresTheText) {
  // Low character codes and one character repeated over 40 positions test whether scrambling ever
  // yields a zero, which would cut the text short.
  const std::u16string texts[] = {u"secret", std::u16string(40, u'\x9'), u"\x1\x2\x3\x4\x5\x6\x7\x8\x9\xA\xB"};
  for (const std::u16string& text : texts) {
    sChar* password = nullptr;
    CopyTosChar(kFile, __LINE__, &password, text.c_str());
    ScrambleUserPassword(password);
    EXPECT_EQ(sCharString(password).size(), text.size());  // no character became the end
    ScrambleUserPassword(password);
    EXPECT_EQ(sCharString(password), text);
    CopyTosChar(kFile, __LINE__, &password, nullptr);
  }
  EXPECT_EQ(ScrambleUserPassword(nullptr), 1);
}

}  // namespace

}  // namespace db_password_test
}  // namespace
