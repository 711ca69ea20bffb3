// One-buffer compression of the data files' chunks: zlib, and the stored
// chunks of the legacy form.
#include <zlib.h>

#include <cstring>

#include "Slots.h"
#include "clay/CLAY_EventLog.h"

namespace {

constexpr int32_t kLegacyAlgorithm = 1;
constexpr int32_t kZlibAlgorithm = 2;
// A legacy chunk stored as it is: bit 15 of its length, the count in the low
// 15 bits.
constexpr int32_t kLegacyStoredFlag = 0x8000;
constexpr int32_t kLegacyCountMask = 0x7FFF;

int32_t Fail(const char16_t* text) {
  debugPrintf(text);
  return -1;
}

bool UsableBuffers(const void* input, int32_t inputLength, const void* output, const int32_t* outputSize) {
  return input && output && outputSize && inputLength >= 0 && *outputSize >= 0;
}

}  // namespace

int32_t CompressMemory(int32_t algorithm, const void* input, int32_t inputLength, void* output,
                       int32_t* outputSize) {
  if (algorithm == kLegacyAlgorithm) return Fail(u"internal error - compression failed unsupported format");
  if (algorithm != kZlibAlgorithm) return Fail(u"internal error - Unknown compression algorthium");
  if (!UsableBuffers(input, inputLength, output, outputSize))
    return Fail(u"internal error - compression failed (ZLIB)");
  uLongf produced = static_cast<uLongf>(*outputSize);
  if (compress(static_cast<Bytef*>(output), &produced, static_cast<const Bytef*>(input),
               static_cast<uLong>(inputLength)) != Z_OK)
    return Fail(u"internal error - compression failed (ZLIB)");
  *outputSize = static_cast<int32_t>(produced);
  return 1;
}

int32_t DecompressMemory(int32_t algorithm, const void* input, int32_t inputLength, void* output,
                         int32_t* outputSize) {
  if (algorithm == kLegacyAlgorithm) {
    // Only a chunk that was stored unchanged can be had; one that needs the
    // legacy decoder cannot.
    if (!UsableBuffers(input, inputLength, output, outputSize) || inputLength > 0xFFFF ||
        !(inputLength & kLegacyStoredFlag))
      return Fail(u"internal error - uncompression of unsupported format");
    const int32_t count = inputLength & kLegacyCountMask;
    if (count > *outputSize) return Fail(u"internal error - uncompression of unsupported format");
    std::memcpy(output, input, static_cast<size_t>(count));
    *outputSize = count;
    return 1;
  }
  if (algorithm != kZlibAlgorithm) return Fail(u"internal error - Unknown compression algorthium");
  if (!UsableBuffers(input, inputLength, output, outputSize))
    return Fail(u"internal error - uncompression failed (ZLIB)");
  uLongf produced = static_cast<uLongf>(*outputSize);
  if (uncompress(static_cast<Bytef*>(output), &produced, static_cast<const Bytef*>(input),
                 static_cast<uLong>(inputLength)) != Z_OK)
    return Fail(u"internal error - uncompression failed (ZLIB)");
  *outputSize = static_cast<int32_t>(produced);
  return 1;
}
