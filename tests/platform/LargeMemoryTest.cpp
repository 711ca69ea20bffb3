#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

// The advice is only advice: whatever the range, the memory keeps its
// contents and takes writes, and the heap gets it back as usual.
TEST(LargeMemoryTest, AdviceLeavesMemoryAndItsContentsAsTheyWere) {
  const size_t page = platform::kLargePageBytes;
  struct Case {
    const char* Name;
    size_t Bytes;
    size_t Offset;  // of the advised range into the allocation
    size_t Length;
  };
  const Case cases[] = {
      {"a small allocation", 4096, 0, 4096},
      {"less than a large page", page, 1, page - 2},
      {"several large pages", 3 * page + 12345, 0, 3 * page + 12345},
      {"a range from inside", 3 * page, 777, 2 * page},
      {"nothing", 4096, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* memory = static_cast<unsigned char*>(std::malloc(c.Bytes));
    ASSERT_NE(memory, nullptr);
    for (size_t i = 0; i < c.Bytes; ++i) memory[i] = static_cast<unsigned char>(i * 31 + 7);
    platform::AdviseLargePages(memory + c.Offset, c.Length);
    for (size_t i = 0; i < c.Bytes; i += 61) ASSERT_EQ(memory[i], static_cast<unsigned char>(i * 31 + 7)) << i;
    std::memset(memory, 0xA5, c.Bytes);
    EXPECT_EQ(memory[c.Bytes - 1], 0xA5);
    std::free(memory);
  }
  platform::AdviseLargePages(nullptr, page);  // harmless
  int local = 5;
  platform::AdviseLargePages(&local, SIZE_MAX);  // a range past the end of memory is left alone
  EXPECT_EQ(local, 5);
}

}  // namespace
