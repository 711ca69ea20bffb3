// Salted password hashes, their check, and the scrambling of the text held
// in memory.
#include "db/DB_Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clay/CLAY_sChar.h"
#include "platform/text.h"

namespace {

// Turns a plain password into the text that is filed and checks a typed text against what a user
// record holds. HashPlainUserPassword draws a salt and builds the text through MakeHash and
// Derive. VerifyUserPassword unscrambles a copy, splits it with ParseHash and derives again with
// the salt and iterations found there. Scrambling is its own inverse, so a caller must know which
// state a text is in: HashPlainUserPassword needs it unscrambled, VerifyUserPassword expects it
// scrambled.
constexpr char kSource[] = "..\\db\\DB_Password";
constexpr char16_t kPrefix[] = u"$pbkdf2-sha256$";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// The rolling key of the in-memory scrambling: 4 bits wide.
constexpr char16_t kScrambleStart = 0x9;
constexpr char16_t kScrambleStep = 0x7;

int32_t newHashIterations = kPasswordHashIterations;

// Scrambles (or unscrambles) n characters in place. A character equal to the
// key stays, so that no character becomes the terminator.
void Scramble(char16_t* text, size_t n) {
  // The key runs 9, 0, 7, 14, 5 and so on, restarting at the first character of a text. "abc"
  // becomes "hbd": 0x61 ^ 9 is 0x68, the key 0 leaves the b, and 0x63 ^ 7 is 0x64.
  char16_t key = kScrambleStart;
  for (size_t i = 0; i < n && text[i]; ++i) {
    if (text[i] != key) text[i] ^= key;
    key = static_cast<char16_t>((key + kScrambleStep) & 0xF);
  }
}

// Clears a copy of secret text before it goes.
template <typename Text>
void Wipe(Text& text) {
  // OPENSSL_cleanse is used because a compiler may drop a plain overwrite of memory that is not
  // read again.
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size() * sizeof(text[0]));
  text.clear();
}

std::string Base64(const unsigned char* bytes, int n) {
  // Four characters for each started group of three bytes: 16 bytes give 24 characters, 32 give
  // 44. EVP_EncodeBlock also writes a terminator, which lands on the string's own.
  std::string text(static_cast<size_t>(4 * ((n + 2) / 3)), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, n);
  return text;
}

// Decodes standard base64 of exactly `expected` bytes.
bool FromBase64(std::u16string_view text, unsigned char* out, size_t expected) {
  const size_t length = 4 * ((expected + 2) / 3);
  if (text.size() != length) return false;
  std::string narrow;
  for (char16_t c : text) {
    const bool valid = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                       c == u'+' || c == u'/' || c == u'=';
    if (!valid) return false;
    narrow.push_back(static_cast<char>(c));
  }
  // EVP_DecodeBlock counts padding as zero bytes: 24 characters yield 18 bytes where 16 are
  // expected. So the buffer holds the full groups, and the result is tested for being too short,
  // not for equality.
  std::vector<unsigned char> decoded(length / 4 * 3 + 1);
  const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(narrow.data()),
                                static_cast<int>(narrow.size()));
  if (n < 0 || static_cast<size_t>(n) < expected) return false;
  std::copy_n(decoded.begin(), expected, out);
  return true;
}

bool Derive(std::u16string_view password, const unsigned char* salt, int32_t iterations, unsigned char* hash) {
  std::string utf8 = platform::Utf16ToUtf8(password);
  const int ok = PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.size()), salt, kSaltBytes, iterations,
                                   EVP_sha256(), kHashBytes, hash);
  Wipe(utf8);
  return ok == 1;
}

// The parts of a stored hash; false for a damaged one.
struct StoredHash {
  int32_t Iterations = 0;
  unsigned char Salt[kSaltBytes];
  unsigned char Hash[kHashBytes];
};
bool ParseHash(std::u16string_view text, StoredHash* stored) {
  if (!IsHashedPassword(text)) return false;
  text.remove_prefix(std::char_traits<char16_t>::length(kPrefix));
  const size_t first = text.find(u'$');
  // At most nine digits are taken, so the sum below cannot overflow before it is compared with the
  // limit.
  if (first == std::u16string_view::npos || first == 0 || first > 9) return false;
  int64_t iterations = 0;
  for (char16_t c : text.substr(0, first)) {
    if (c < u'0' || c > u'9') return false;
    iterations = iterations * 10 + (c - u'0');
  }
  if (iterations < 1 || iterations > kMaxPasswordHashIterations) return false;
  stored->Iterations = static_cast<int32_t>(iterations);
  text.remove_prefix(first + 1);
  const size_t second = text.find(u'$');
  if (second == std::u16string_view::npos) return false;
  // The last part runs to the end of the text, so anything appended to the hash fails the exact
  // length test in FromBase64.
  return FromBase64(text.substr(0, second), stored->Salt, kSaltBytes) &&
         FromBase64(text.substr(second + 1), stored->Hash, kHashBytes);
}

bool MakeHash(std::u16string_view password, std::u16string* hashed) {
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt, kSaltBytes) != 1) return false;
  if (!Derive(password, salt, newHashIterations, hash)) return false;
  const std::string text = "$pbkdf2-sha256$" + std::to_string(newHashIterations) + "$" + Base64(salt, kSaltBytes) +
                           "$" + Base64(hash, kHashBytes);
  OPENSSL_cleanse(hash, sizeof hash);
  *hashed = std::u16string(text.begin(), text.end());
  return true;
}

}  // namespace

void SetPasswordHashIterations(int32_t iterations) {
  // Capped at the limit that ParseHash applies; a hash made with more iterations could not be
  // verified afterwards.
  newHashIterations = iterations > 0 ? std::min(iterations, kMaxPasswordHashIterations) : kPasswordHashIterations;
}

bool IsHashedPassword(std::u16string_view text) { return text.starts_with(kPrefix); }

int32_t HashPlainUserPassword(sChar** password) {
  if (!password || !*password) return 1;
  std::u16string text = sCharString(*password);
  // The prefix is looked for in unscrambled text. A hash passed in scrambled would not be
  // recognised and would be hashed a second time.
  if (text.empty() || IsHashedPassword(text)) return 1;
  std::u16string hashed;
  const bool made = MakeHash(text, &hashed);
  Wipe(text);
  if (!made) return -1;
  // The plain text must not linger in the record when it is replaced.
  const int32_t capacity = sCharCapacity(*password);
  std::fill_n(sCharText(*password), capacity, u'\0');
  CopyTosChar(kSource, __LINE__, password, hashed.c_str());
  return 1;
}

int32_t ScrambleUserPassword(sChar* password) {
  if (password) Scramble(sCharText(password), static_cast<size_t>(sCharCapacity(password)));
  return 1;
}

bool VerifyUserPassword(const User* user, const char16_t* typed) {
  if (!user) return false;
  std::u16string stored = sCharString(user->Password);
  Scramble(stored.data(), stored.size());
  std::u16string given = typed ? std::u16string(typed) : std::u16string();
  // Stays false for a text that has the prefix but does not parse: a damaged hash matches nothing,
  // not even itself typed in.
  bool match = false;
  StoredHash parts;
  if (stored.empty()) {
    match = given.empty();
  } else if (ParseHash(stored, &parts)) {
    unsigned char derived[kHashBytes];
    // The salt and iterations come from the stored text, so hashes made under another iteration
    // setting still verify.
    match = Derive(given, parts.Salt, parts.Iterations, derived) &&
            CRYPTO_memcmp(derived, parts.Hash, kHashBytes) == 0;
    OPENSSL_cleanse(derived, sizeof derived);
  } else if (!IsHashedPassword(stored)) {
    // A password set in memory and not yet filed: compare digests, so that
    // the time taken does not tell where the texts differ.
    unsigned char a[SHA256_DIGEST_LENGTH];
    unsigned char b[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(stored.data()), stored.size() * sizeof(char16_t), a);
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size() * sizeof(char16_t), b);
    match = CRYPTO_memcmp(a, b, sizeof a) == 0;
  }
  Wipe(stored);
  Wipe(given);
  return match;
}
