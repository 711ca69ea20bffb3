#include <gtest/gtest.h>

#include <cstdint>

#include "platform/memory.h"

namespace {

TEST(LargeMemoryTest, StretchesAreAlignedZeroedAndWritableToTheirRoundedEnd) {
  // Sizes below, at and just past one large page, and a few pages.
  for (const size_t bytes : {size_t{1}, platform::kLargePageBytes, platform::kLargePageBytes + 1,
                             3 * platform::kLargePageBytes}) {
    SCOPED_TRACE(bytes);
    auto* memory = static_cast<unsigned char*>(platform::ReserveLargeMemory(bytes));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % platform::kLargePageBytes, 0u);
    const size_t rounded = (bytes + platform::kLargePageBytes - 1) / platform::kLargePageBytes *
                           platform::kLargePageBytes;
    // The first and last byte of every small page read zero and take a write.
    for (size_t at = 0; at < rounded; at += 4096) {
      const size_t last = at + 4095;
      ASSERT_EQ(memory[at], 0) << at;
      ASSERT_EQ(memory[last], 0) << last;
      memory[at] = 1;
      memory[last] = 2;
    }
    platform::ReleaseLargeMemory(memory, bytes);
  }
}

TEST(LargeMemoryTest, NothingAndTooMuchGiveNoStretch) {
  EXPECT_EQ(platform::ReserveLargeMemory(0), nullptr);
  EXPECT_EQ(platform::ReserveLargeMemory(SIZE_MAX), nullptr);
  EXPECT_EQ(platform::ReserveLargeMemory(SIZE_MAX - platform::kLargePageBytes), nullptr);
  platform::ReleaseLargeMemory(nullptr, platform::kLargePageBytes);  // harmless
}

}  // namespace
