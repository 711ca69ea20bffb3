#pragma once
// Test streams: a buffer writer whose flushes are collected into a byte
// vector, a reader refilled from a byte vector in pieces of a chosen size,
// and JSON streams over one document.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"

namespace stream_test {

// A buffer writer (the buffer is freed by Finish or at the end).
class BufferWriter {
 public:
  explicit BufferWriter(uint32_t bufferSize = 30720, int32_t mode = 1) {
    Writers()[&writer] = this;
    InitWriteStreamToBuffer(&writer, bufferSize, mode, Flush);
  }
  ~BufferWriter() {
    std::free(writer.BufferStart);
    Writers().erase(&writer);
  }
  BufferWriter(const BufferWriter&) = delete;
  BufferWriter& operator=(const BufferWriter&) = delete;

  // Frees the buffer, flushing what it holds; the bytes handed over.
  const std::vector<uint8_t>& Finish() {
    FreeWriteStreamToBuffer(&writer);
    return bytes;
  }

  WriteStreamDetails writer;
  std::vector<uint8_t> bytes;    // everything flushed
  std::vector<int32_t> flushes;  // the count of each flush
  int32_t flushResult = 1;       // what the flush returns

 private:
  static std::map<const WriteStreamDetails*, BufferWriter*>& Writers() {
    static std::map<const WriteStreamDetails*, BufferWriter*> writers;
    return writers;
  }
  static int32_t Flush(WriteStreamDetails* w, int32_t count) {
    BufferWriter* self = Writers().at(w);
    self->flushes.push_back(count);
    self->bytes.insert(self->bytes.end(), w->BufferStart, w->BufferStart + count);
    return self->flushResult;
  }
};

// A reader whose refill hands out the bytes in pieces of `piece` bytes.
class ByteReader {
 public:
  ByteReader(std::vector<uint8_t> bytes, int32_t dataVersion, size_t piece = 30720)
      : bytes_(std::move(bytes)), piece_(piece) {
    Readers()[&reader] = this;
    reader.Status = 1;
    reader.DataVersion = dataVersion;
    reader.Refill = Refill;
  }
  ~ByteReader() { Readers().erase(&reader); }
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Bytes not yet handed to the reader or not yet taken by it.
  size_t Unread() const { return bytes_.size() - position_ + static_cast<size_t>(reader.BufferEnd - reader.Cursor); }
  int32_t refills = 0;
  ReadStreamDetails reader;

 private:
  static std::map<const ReadStreamDetails*, ByteReader*>& Readers() {
    static std::map<const ReadStreamDetails*, ByteReader*> readers;
    return readers;
  }
  static int32_t Refill(ReadStreamDetails* r) {
    ByteReader* self = Readers().at(r);
    if (self->position_ >= self->bytes_.size()) return -1;
    const size_t n = std::min(self->piece_, self->bytes_.size() - self->position_);
    r->BufferStart = self->bytes_.data() + self->position_;
    r->BufferEnd = r->BufferStart + n;
    self->position_ += n;
    ++self->refills;
    return 1;
  }
  std::vector<uint8_t> bytes_;
  size_t piece_;
  size_t position_ = 0;
};

// A JSON writer in a unit system (on a buffer writer, whose buffer stays
// unused).
class JsonWriter : public BufferWriter {
 public:
  explicit JsonWriter(int32_t unitSystem = kUnitSystemMetricKmh, int32_t mode = 1) : BufferWriter(30720, mode) {
    SetWriteStreamToJson(&writer, unitSystem);
  }
  // The document as a data file holds it.
  std::string Text() const {
    std::ostringstream out;
    orv::DomWriterJson::ToStream(out, writer.Document, {"\t", "\r"}, 6);
    return out.str();
  }
};

// A JSON reader over a document.
class JsonReader {
 public:
  explicit JsonReader(const orv::Dom& document, int32_t dataVersion = kCurrentDataVersion) {
    reader.Document = document;
    SetReadStreamToJson(&reader);
    reader.DataVersion = dataVersion;
  }
  // Over the document that the text parses into.
  static orv::Dom Parse(const std::string& text) {
    orv::Dom document;
    std::string error;
    orv::DomReaderJson::FromString(document, text.c_str(), &error);
    return document;
  }
  ReadStreamDetails reader;
};

// Removes every member `"key": value,` from a JSON text (a member followed
// by another); answers how many were removed.
inline int StripJsonMember(std::string& text, const std::string& key) {
  const std::string quoted = "\"" + key + "\"";
  int removed = 0;
  for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted)) {
    const size_t comma = text.find(',', at);
    if (comma == std::string::npos) break;
    text.erase(at, comma + 1 - at);
    ++removed;
  }
  return removed;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

// Little-endian bytes of raw values, for hand-made old layouts.
class RawBytes {
 public:
  RawBytes& Long(int32_t v) { return Put(&v, 4); }
  RawBytes& Short(int16_t v) { return Put(&v, 2); }
  RawBytes& Byte(uint8_t v) { return Put(&v, 1); }
  RawBytes& Double(double v) { return Put(&v, 8); }
  RawBytes& Float(float v) { return Put(&v, 4); }
  // A text in the "&" escape form of data from 755 on (ASCII here).
  RawBytes& Text(const std::string& text) {
    for (char c : text) {
      if (c == '&') bytes.push_back('&');
      bytes.push_back(static_cast<uint8_t>(c));
    }
    bytes.push_back(0);
    return *this;
  }
  std::vector<uint8_t> bytes;

 private:
  RawBytes& Put(const void* v, size_t n) {
    const auto* p = static_cast<const uint8_t*>(v);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
};

}  // namespace stream_test
