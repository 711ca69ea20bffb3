#pragma once
// User passwords. A password is filed as a salted hash,
//   $pbkdf2-sha256$<iterations>$<salt>$<hash>
// (PBKDF2-HMAC-SHA-256, 16-byte random salt, 32-byte hash, both in base64);
// an empty password stays empty. A plain password (set in memory, or read in
// clear from an older file) stays plain in memory until the user is next
// filed, and is hashed then; it is checked against a typed text only when a
// user is verified. In memory the text is also scrambled
// (ScrambleUserPassword) between uses. A password is never logged or shown.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/DB_Records.h"

struct sChar;

// Iterations of new hashes.
constexpr int32_t kPasswordHashIterations = 100000;
// Stored hashes with more iterations than this are refused as damaged.
constexpr int32_t kMaxPasswordHashIterations = 10000000;

// Tests may lower the iterations of new hashes (0 restores the default).
void SetPasswordHashIterations(int32_t iterations);

// True when the text is in the hashed form (by its prefix).
bool IsHashedPassword(std::u16string_view text);

// Replaces a plain password (a text without the prefix: one set in memory,
// or read from an older file, which holds it in clear) by its hash; a hashed
// or empty text stays. The user writer calls it before filing; readers never
// do, as a key derivation per user read would let a small file cost minutes.
// 1, or -1 when no hash could be made (the text is then left as it was and
// must not be filed).
int32_t HashPlainUserPassword(sChar** password);

// Reversible rolling XOR over the characters of the text, in place; applying
// it twice restores the text. 1.
int32_t ScrambleUserPassword(sChar* password);

// Whether the typed text is the user's password (the stored text being
// scrambled in memory). The comparison takes the same time wherever the two
// differ. An empty stored password accepts only an empty text.
bool VerifyUserPassword(const User* user, const char16_t* typed);
