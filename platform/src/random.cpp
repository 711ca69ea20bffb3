/*
 * Fills buffers with random bytes through the current services, by default from
 * std::random_device, and formats sixteen such bytes as a lower-case GUID string.
 */
#include "platform/random.h"

#include <random>

#include "platform/services.h"

namespace platform {

void DefaultServices::RandomBytes(uint8_t* bytes, size_t count) {
  if (!bytes) return;
  std::random_device device;
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(device());
}

void RandomBytes(uint8_t* bytes, size_t count) { CurrentServices().RandomBytes(bytes, count); }

std::u16string NewGuidText() {
  uint8_t bytes[16] = {};
  RandomBytes(bytes, sizeof bytes);
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(36);
  // A dash goes before bytes 4, 6, 8 and 10, giving groups of 8-4-4-4-12 digits, 36 characters in
  // all.
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace platform
