// The console's PNG writer (see kovex/png.h).
#include "kovex/png.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace kovex {

namespace {

void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 24));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

// A chunk: its length, type, data and the CRC of type and data.
bool WriteChunk(const char (&type)[5], const unsigned char* data, size_t length,
                const std::function<bool(const unsigned char*, size_t)>& write) {
  std::vector<unsigned char> head;
  PutBigEndian(head, static_cast<uint32_t>(length));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, head.data() + 4, 4);
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  std::vector<unsigned char> tail;
  PutBigEndian(tail, static_cast<uint32_t>(crc));
  return write(head.data(), head.size()) && (length == 0 || write(data, length)) && write(tail.data(), tail.size());
}

}  // namespace

bool WritePngRgb24(const unsigned char* pixels, int32_t width, int32_t height, int32_t stride,
                   const std::function<bool(const unsigned char*, size_t)>& write) {
  if (!pixels || width <= 0 || height <= 0 || stride < 4 * width) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!write(kSignature, sizeof kSignature)) return false;

  std::vector<unsigned char> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, not interlaced
  if (!WriteChunk("IHDR", header.data(), header.size(), write)) return false;

  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  std::vector<unsigned char> row(rowBytes);
  std::vector<unsigned char> out(1 << 16);
  bool ok = true;
  // Hands the compressed bytes on, one IDAT chunk each time the buffer fills.
  auto drain = [&](int flush) {
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      const int status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) return false;
      const size_t produced = out.size() - stream.avail_out;
      if (produced > 0 && !WriteChunk("IDAT", out.data(), produced, write)) return false;
    } while (stream.avail_out == 0);
    return true;
  };
  for (int32_t y = 0; ok && y < height; ++y) {
    const unsigned char* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    row[0] = 0;  // filter type None
    unsigned char* target = row.data() + 1;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, source + 4 * static_cast<size_t>(x), 4);
      *target++ = static_cast<unsigned char>(pixel >> 16);
      *target++ = static_cast<unsigned char>(pixel >> 8);
      *target++ = static_cast<unsigned char>(pixel);
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(rowBytes);
    ok = drain(Z_NO_FLUSH);
  }
  ok = ok && drain(Z_FINISH);
  deflateEnd(&stream);
  return ok && WriteChunk("IEND", nullptr, 0, write);
}

}  // namespace kovex
