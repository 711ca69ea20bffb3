// One-buffer compression of data-file chunks: zlib both ways, the stored
// chunks of the legacy form, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "EngineFixture.h"

using testing_support::EngineTest;

namespace {

class CompressTest : public EngineTest {};

// Repeats an eleven-character phrase, which compresses well. The modulo keeps the index in 0 to
// 10, short of the literal's terminating null.
std::vector<uint8_t> Text(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>("swept path "[i % 11]);
  return bytes;
}

TEST_F(CompressTest, ZlibRoundTripGivesExactSizes) {
  const std::vector<uint8_t> input = Text(30720);
  std::vector<uint8_t> packed(30720);
  // The size goes in as the capacity of the output and comes back as the number of bytes produced.
  int32_t packedSize = static_cast<int32_t>(packed.size());
  ASSERT_EQ(CompressMemory(2, input.data(), 30720, packed.data(), &packedSize), 1);
  EXPECT_GT(packedSize, 0);
  EXPECT_LT(packedSize, 30720);

  // Filled with 0xEE so that bytes the decompressor failed to write would show up in the
  // comparison.
  std::vector<uint8_t> unpacked(30720, 0xEE);
  int32_t unpackedSize = 30720;
  ASSERT_EQ(DecompressMemory(2, packed.data(), packedSize, unpacked.data(), &unpackedSize), 1);
  EXPECT_EQ(unpackedSize, 30720);
  EXPECT_EQ(unpacked, input);
}

TEST_F(CompressTest, RefusalsOfEachForm) {
  const std::vector<uint8_t> input = Text(100);
  std::vector<uint8_t> packed(200);
  int32_t packedSize = 200;
  // A valid packed chunk is needed first, so that the rows using it fail for their algorithm or
  // capacity and not for bad data.
  ASSERT_EQ(CompressMemory(2, input.data(), 100, packed.data(), &packedSize), 1);

  struct Case {
    const char* name;
    bool compress;
    int32_t algorithm;
    const uint8_t* data;
    int32_t length;
    int32_t capacity;
    int32_t result;
    int32_t size;  // the produced size when it worked
  };
  // In the legacy form the bit 0x8000 of the length marks a stored chunk and the rest is its size:
  // 0x8000 | 60 is 60 plain bytes. Capacities of 59 and 99 are each one byte short.
  const Case cases[] = {
      {"legacy compression", true, 1, input.data(), 100, 200, -1, 0},
      {"legacy stored chunk", false, 1, input.data(), 0x8000 | 60, 200, 1, 60},
      {"legacy chunk that needs decoding", false, 1, input.data(), 60, 200, -1, 0},
      {"legacy stored chunk beyond the capacity", false, 1, input.data(), 0x8000 | 60, 59, -1, 0},
      {"algorithm 3 compressing", true, 3, input.data(), 100, 200, -1, 0},
      {"algorithm 3 decompressing", false, 3, packed.data(), packedSize, 200, -1, 0},
      {"compressed output capacity too small", true, 2, input.data(), 100, 5, -1, 0},
      {"decompressed output capacity too small", false, 2, packed.data(), packedSize, 99, -1, 0},
      {"damaged zlib data", false, 2, input.data(), 100, 200, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out(200, 0);
    int32_t size = c.capacity;
    const int32_t result = c.compress ? CompressMemory(c.algorithm, c.data, c.length, out.data(), &size)
                                      : DecompressMemory(c.algorithm, c.data, c.length, out.data(), &size);
    EXPECT_EQ(result, c.result);
    if (c.result == 1) {
      EXPECT_EQ(size, c.size);
      // Only the stored chunk succeeds, and its output is simply the first 60 input bytes.
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.size, c.data));
    }
  }
}

TEST_F(CompressTest, ReachedThroughTheirSlots) {
  EXPECT_NE(CallableSlot<slot::CompressMemory>(Settings), nullptr);
  EXPECT_NE(CallableSlot<slot::DecompressMemory>(Settings), nullptr);
}

}  // namespace
