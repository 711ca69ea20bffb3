#pragma once
// Data files for tests: files read and written as bytes, bodies taken out of
// a file by inflating its chunk records, and files made by hand from a body.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/DB_DataFile.h"

namespace data_file_test {

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutFile(const std::filesystem::path& path, const std::string& text) {
  PutFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline DataFileHeader HeaderOf(const std::vector<uint8_t>& file) {
  DataFileHeader header{};
  if (file.size() >= static_cast<size_t>(kDataFileHeaderBytes)) DecodeDataFileHeader(file.data(), &header);
  return header;
}

// The uncompressed body of a zlib data file, and how many chunk records it
// has; empty when a record does not inflate.
struct Body {
  std::vector<uint8_t> Bytes;
  int32_t Records = 0;
};
inline Body InflatedBody(const std::vector<uint8_t>& file) {
  Body body;
  size_t at = static_cast<size_t>(kDataFileHeaderBytes);
  while (at + 2 <= file.size()) {
    const size_t stored = static_cast<size_t>(file[at] | (file[at + 1] << 8));
    at += 2;
    std::vector<uint8_t> chunk(kDataFileChunkBytes);
    uLongf produced = static_cast<uLongf>(chunk.size());
    if (at + stored > file.size() ||
        uncompress(chunk.data(), &produced, file.data() + at, static_cast<uLong>(stored)) != Z_OK)
      return Body{};
    body.Bytes.insert(body.Bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    ++body.Records;
    at += stored;
  }
  return body;
}

struct Checks {
  uint8_t Xor = 0;
  int32_t Sum = 0;
  int32_t Length = 0;
};
inline Checks ChecksOf(const std::vector<uint8_t>& body) {
  Checks checks;
  uint32_t sum = 0;
  for (uint8_t b : body) {
    checks.Xor ^= b;
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b)));
  }
  checks.Sum = static_cast<int32_t>(sum);
  checks.Length = static_cast<int32_t>(body.size());
  return checks;
}

// A body made of blocks.
class BodyBuilder {
 public:
  BodyBuilder& Long(int32_t v) {
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  BodyBuilder& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  BodyBuilder& Block(int32_t type, const std::vector<uint8_t>& content) {
    return Long(type).Long(static_cast<int32_t>(content.size())).Raw(content);
  }
  BodyBuilder& End() { return Long(0).Long(0); }
  std::vector<uint8_t> bytes;
};

// How a hand-made file is put together.
struct FileRecipe {
  std::string Banner;
  int8_t Major = 19;
  int8_t Minor = 0;
  int16_t Compression = kDataFileZlib;
  uint16_t Flags = 0;
  int16_t LegacyPathCount = 0;
  // The checks are taken from this body when set, else from the body itself.
  const std::vector<uint8_t>* ChecksFrom = nullptr;
};

// A file of the body: the header, then the body in chunks of 30,720 bytes,
// deflated (compression 2) or as they are (any other compression).
inline std::vector<uint8_t> MakeDataFile(const std::vector<uint8_t>& body, const FileRecipe& recipe) {
  DataFileHeader header{};
  std::strncpy(header.Banner, recipe.Banner.c_str(), kDataFileBannerBytes - 1);
  header.VersionMajor = recipe.Major;
  header.VersionMinor = recipe.Minor;
  header.VersionBuild = 10;
  header.Flags = recipe.Flags;
  header.LegacyPathCount = recipe.LegacyPathCount;
  header.CompressionID = recipe.Compression;
  const Checks checks = ChecksOf(recipe.ChecksFrom ? *recipe.ChecksFrom : body);
  header.Xor = checks.Xor;
  header.Sum = checks.Sum;
  header.Length = checks.Length;
  std::vector<uint8_t> file(kDataFileHeaderBytes);
  EncodeDataFileHeader(&header, file.data());
  const bool deflate = recipe.Compression == kDataFileZlib && recipe.Major * 100 + recipe.Minor >= 502;
  for (size_t at = 0; at < body.size(); at += kDataFileChunkBytes) {
    const size_t n = std::min(body.size() - at, static_cast<size_t>(kDataFileChunkBytes));
    if (!deflate) {
      file.insert(file.end(), body.begin() + static_cast<std::ptrdiff_t>(at),
                  body.begin() + static_cast<std::ptrdiff_t>(at + n));
      continue;
    }
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(n)));
    uLongf size = static_cast<uLongf>(out.size());
    compress(out.data(), &size, body.data() + at, static_cast<uLong>(n));
    file.push_back(static_cast<uint8_t>(size & 0xFF));
    file.push_back(static_cast<uint8_t>(size >> 8));
    file.insert(file.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
  }
  return file;
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
  return bytes;
}

}  // namespace data_file_test
